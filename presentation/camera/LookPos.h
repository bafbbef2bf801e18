#pragma once
// Marks the point the player's character turns to when the level is won: its object's position.

#include "framework/utility/Singleton.h"

class LookPos : public Tandrix::Utility::Singleton<LookPos> {};
