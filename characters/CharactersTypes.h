#pragma once
// Registers the character types for content files.
//
// Character content (paths are stable; level scenes instance these):
//   templates/characters/Player.template.json      the player's character (tag "Player")
//   templates/characters/Enemy1.template.json      a computer character of team Enemy1 (tag "AI")
//   templates/characters/Enemy2.template.json      ... of team Enemy2
//   templates/characters/Enemy3.template.json      ... of team Enemy3
//   templates/characters/Companion.template.json   a computer character on the player's team
//                                                  (tag "Companion")
//   assets/characters/PlayerData.asset.json        movement data (PlayerScriptable)
//   assets/characters/CharacterAnimator.asset.json the characters' state machine ("Type",
//                                                  "Speed", "Wake")
//   materials/characters/*.asset.json              team colours ("_BaseColor")
//
// A level wires each instance through overrides: RespawnController.SpawnPos (else the character
// respawns where it started) and, on computer characters, AiMovement._collectableSpawner (the
// own island's brick grid). Characters are on layer 8; the floor ray sees layers 0 and 4, so
// island floors and the water must be on one of those and bridge-area triggers on neither.

void RegisterCharactersTypes();
