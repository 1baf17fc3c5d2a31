// The instruments of a HUD view and the HUD's once-only pieces, as far as
// the views and the HUD drive them. Until each instrument is built they
// read nothing and draw nothing; they keep the values they are given.
#pragma once
#include <cstdint>

#include "game/hud/CHudElement.h"
#include "game/hud/CHudRadar.h"
#include "qTwoD/CTwoDText.h"
#include "qVideo/qVideo.h"

struct CVehicle;

#include "game/hud/CHudTimer.h"
#include "game/hud/CHudArmorFuel.h"
#include "game/hud/CHudAltitude.h"
#include "game/hud/CHudSpeed.h"
#include "game/hud/CHudTape.h"

#include "game/hud/CHudInset.h"

#include "game/hud/CHudCurrentWeapons.h"

#include "game/hud/CHudAimpoint.h"

#include "game/hud/CHudGbMarker.h"

#include "game/hud/CHudObjectives.h"

#include "game/hud/CHudTargets.h"

#include "game/hud/CHudMfd.h"

#include "game/hud/CHudIdiots.h"

// The once-only pieces in the HUD root: decorations, scoreboard, map page.
#include "game/hud/CHudBackground.h"
#include "game/hud/CHudNetplay.h"
#include "game/hud/CHudMapPage.h"

