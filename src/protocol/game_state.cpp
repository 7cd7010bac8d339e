// Definition of the game record.
#include "protocol/game_state.h"

GameState game;
