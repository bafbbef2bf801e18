// The game library starts here; every game folder adds its sources.
