// The mission's weather: the cloud layer the view code reads and the snow
// or rain particles in the effect layer over the 3D view.
#include <cstring>

#include "game/mission/Mission.h"
#include "game/mission/MissionContent.h"
#include "game/vehicles/CameraViews.h"
#include "game/vehicles/VehicleRead.h"
#include "qError/qError.h"
#include "qReader/qRdr.h"
#include "qTwoD/CTwoDEffectLayer.h"
#include "qTwoD/CTwoDSnowFX.h"
#include "qVideo/qVideo.h"

bool CWeather::cloud_cover = false;
float CWeather::top = 280.0f;
float CWeather::bottom = 240.0f;
float CWeather::thickness = 0.0f;
int32_t CWeather::enabled = 0;
CTwoDSnowFX* CWeather::effect = nullptr;

namespace {

constexpr int kDefaultParticles = 100;
constexpr int kMaxParticles = 4000;

// What the file or a theatre's default asks of the particles.
struct ParticleLook {
  int r = 128, g = 128, b = 172;
  float wind_direction = 0, wind_speed = 0.2f, gravity = 0.5f;
  float alpha_near = 0.5f, alpha_far = 0;
};

CTwoDSnowFX* makeEffect(bool snow, int count, const ParticleLook& look) {
  CTwoDSnowFX* fx = snow ? static_cast<CTwoDSnowFX*>(new CTwoDSnow(count)) : new CTwoDRain(count);
  fx->colour = qVidPackColor(look.r, look.g, look.b);
  fx->wind_angle = look.wind_direction;
  fx->wind_speed = look.wind_speed;
  fx->fall_speed = look.gravity;
  fx->near_width = look.alpha_near;
  fx->far_width = look.alpha_far;
  return fx;
}

// Gives a count from 1 to kMaxParticles. A missing key gives the default quietly, while a number
// out of range is reported and moved to the nearer end: 0 becomes 1 and 9000 becomes 4000.
int particleCount(QRdrNode* root, const char* file) {
  float value = kDefaultParticles;
  if (!RdrKeyNumbers(root, "PARTICLES", &value, 1)) return kDefaultParticles;
  if (value >= 1 && value <= kMaxParticles) return static_cast<int>(value);
  qErrReport(QERR_DEFAULTED, __FILE__, __LINE__, "%s: PARTICLES %g is outside 1..%d.", file, value, kMaxParticles);
  return value < 1 ? 1 : kMaxParticles;
}

// The particles the file describes, or null when its TYPE names none.
CTwoDSnowFX* readEffect(QRdrNode* root, const char* file) {
  const char* type = RdrText(qRdrFindKey(root, "TYPE"));
  if (!type || (std::strcmp(type, "SNOW") != 0 && std::strcmp(type, "RAIN") != 0)) return nullptr;
  ParticleLook look;
  float colour[3];
  // The three numbers count as one: fewer leave the default colour whole. Each is held to 0..255
  // before the cast, so 300 becomes 255.
  if (RdrKeyNumbers(root, "COLOR", colour, 3) == 3) {
    look.r = static_cast<int>(colour[0] < 0 ? 0 : colour[0] > 255 ? 255 : colour[0]);
    look.g = static_cast<int>(colour[1] < 0 ? 0 : colour[1] > 255 ? 255 : colour[1]);
    look.b = static_cast<int>(colour[2] < 0 ? 0 : colour[2] > 255 ? 255 : colour[2]);
  }
  RdrKeyNumbers(root, "WIND_DIR", &look.wind_direction, 1);
  RdrKeyNumbers(root, "WIND_VEL", &look.wind_speed, 1);
  RdrKeyNumbers(root, "GRAVITY", &look.gravity, 1);
  // Read aside first, so that a lone number leaves both defaults in place.
  float gradient[2];
  if (RdrKeyNumbers(root, "ALPHA_GRADIENT", gradient, 2) == 2) {
    look.alpha_near = gradient[0];
    look.alpha_far = gradient[1];
  }
  return makeEffect(std::strcmp(type, "SNOW") == 0, particleCount(root, file), look);
}

// Copies the statics into the record the view code reads. Whatever changes them has to call this
// afterwards, or the view goes on with the old values. The particles are null there while the
// effect is disabled.
void publish() {
  g_view_weather.clouds_on = CWeather::cloud_cover;
  g_view_weather.cloud_top = CWeather::top;
  g_view_weather.cloud_bottom = CWeather::bottom;
  g_view_weather.cloud_thickness = CWeather::thickness;
  g_view_weather.particles = CWeather::IsEnabled() ? CWeather::effect : nullptr;
}

}  // namespace

// Returns 1 when the file opened or a theatre's default particles were made, else 0. A file's own
// particles enter the layer hidden, since Free has just set enabled to 0, and wait for Enable; the
// theatre's default is shown at once.
int CWeather::Load(const char* file) {
  // A second load must not leave the first one's particles in the layer.
  Free();
  top = 280.0f;
  bottom = 240.0f;
  thickness = 0.0f;
  int result = 0;
  if (QRdrNode* root = qRdrOpen(file, 0)) {
    result = 1;
    if (QRdrNode* clouds = qRdrFindKey(root, "CLOUD_COVER")) {
      cloud_cover = true;
      RdrKeyNumbers(clouds, "TOP", &top, 1);
      RdrKeyNumbers(clouds, "BOTTOM", &bottom, 1);
      RdrKeyNumbers(clouds, "THICKNESS", &thickness, 1);
    }
    effect = readEffect(root, file);
    qRdrFree(root);
  } else {
    qErrReport(QERR_DATA, __FILE__, __LINE__, "Failed to read %s", file ? file : "(none)");
  }
  if (!effect && g_mission.game_setup.weather) {
    // Mission 105 gives theatre 1 and so snow, mission 312 gives theatre 3 and rain; other
    // theatres get no default.
    const int theatre = g_mission.GetMissionId() / 100;
    if (theatre == 1 || theatre == 3) {
      effect = makeEffect(theatre == 1, kDefaultParticles, ParticleLook{});
      enabled = 1;
      result = 1;
    }
  }
  if (effect) {
    effect->Show(enabled);
    qTwoDGetEffectLayer()->Add(effect);
  }
  publish();
  return result;
}

// The choice is kept even while there is no effect, but the next Load starts from 0 again.
void CWeather::Enable(int on) {
  enabled = on;
  if (effect) effect->Show(on ? 1 : 0);
  publish();
}

int CWeather::IsEnabled() { return effect && enabled ? 1 : 0; }

// The layer was handed the bare pointer, so the effect leaves it before the delete. The publish at
// the end clears the view's copy of the pointer too; without an effect only the flags are reset.
void CWeather::Free() {
  if (effect) {
    effect->Show(0);
    qTwoDGetEffectLayer()->Remove(effect);
    delete effect;
    effect = nullptr;
  }
  cloud_cover = false;
  enabled = 0;
  publish();
}
