# Two layers for the layering check's own test: high uses low; low/Wrong.h reaches up.
set(BRICK_LAYERS "low;high")
set(BRICK_LAYER_DIRS_low "low")
set(BRICK_LAYER_REACH_low "low")
set(BRICK_LAYER_DIRS_high "high")
set(BRICK_LAYER_REACH_high "high;low")
