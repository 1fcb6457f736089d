// The base of the running mission, as the texts shown in it name it.
#include "game/base-kinds.h"

#include "game/gamestate.h"

const BaseKind *MissionBaseKind()
{
    return game.base_placed ? BaseKindOfType(game.base_type) : nullptr;
}

std::string MissionText(const char *text)
{
    return NameTheBase(text, MissionBaseKind());
}
