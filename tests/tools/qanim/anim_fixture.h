// Animation sources for the tests: one that holds every list and every
// event type with every field given, generated from the layout table so
// that a new field is covered the day it is added.
#pragma once
#include <string>

#include "qEffect/qEffAnimFormat.h"

namespace animtest {

// Per field a value that differs from the zero the compiler writes when a
// key is left out, named after what it picks.
inline std::string fieldValue(const AnimEventLayout& layout, const AnimEventField& f) {
  switch (f.role) {
    case AnimRole::Flags:
      return layout.type == QEFF_EV_LOOP ? "{ COUNT }" : "0x1";
    case AnimRole::Index:
      switch (f.list) {
        case AnimList::NodeRefs: return f.offset % 4 ? "part" : "crate";
        case AnimList::SoundRefs: return "snd_thud";
        case AnimList::EffectRefs: return "smoke";
        case AnimList::Children: return "slot";
        case AnimList::Messages: return "\"Hello there\"";
        default: return "?";
      }
    case AnimRole::Name:
      switch (f.list) {
        case AnimList::Lights: return "lamp";
        case AnimList::SoundNodes: return "snd_hum";
        case AnimList::Sequences: return "main";
        case AnimList::Animations: return "other";
        default: return "?";
      }
    default:
      break;
  }
  switch (f.storage) {
    case AnimStorage::I16: return "-7";
    case AnimStorage::I32: return "70000";
    case AnimStorage::Text: return "gun_a";
    case AnimStorage::LoopLimit: return "5";
    case AnimStorage::F32: {
      if (f.count == 1) return "1.25";
      std::string v = "{";
      for (int i = 0; i < f.count; ++i) v += " " + std::to_string(i + 1) + ".5";
      return v + " }";
    }
    default: return "";
  }
}

inline std::string eventText(const AnimEventLayout& l, const char* start) {
  std::string e = std::string("{ ") + l.name + " " + start;
  for (int k = 0; k < l.field_count; ++k) {
    const AnimEventField& f = l.fields[k];
    if (f.role == AnimRole::Bound || f.storage == AnimStorage::State) continue;
    e += std::string(" ") + f.key + " " + fieldValue(l, f);
  }
  if (l.type == QEFF_EV_PATH)
    e += " SEGMENTS { { START 0.0 END 1.0 TRANSLATE { 1.0 2.0 3.0 0.5 0.5 0.5 } }"
         " { START 1.0 END 2.5 TRANSLATE { 1.0 2.0 3.0 0.5 0.5 0.5 } ROTATE { 1.0 0.0 0.0 0.0 0.1 0.2 0.3 }"
         " SCALE { 1.0 1.0 1.0 -0.25 0.0 0.25 } } }";
  return e + " }\n";
}

// Two animations: "every" holds each list and, in its sequence "main",
// each event type once (the condition markers in a valid order); "other" is
// what the animation events name.
// Without effects the file also binds while no effects are loaded.
inline std::string everyEventSource(bool with_effects = true) {
  std::string events;
  const char* starts[] = {"FROM ANIMATION TIME 0.5", "FROM SEQUENCE TIME 1.0", "TIME 0.25"};
  int n = 0;
  for (int type = 1; type <= QEFF_EV_TYPE_MAX; ++type) {
    const AnimEventLayout* l = qEffAnimEventLayout(type);
    if (!with_effects && type == 3) continue;
    if (!l || type == QEFF_EV_ELSE_IF || type == QEFF_EV_ELSE || type == QEFF_EV_END_IF) continue;
    events += "            " + eventText(*l, starts[n++ % 3]);
    if (type == QEFF_EV_IF) {
      events += "            " + eventText(*qEffAnimEventLayout(QEFF_EV_ELSE_IF), "");
      events += "            " + eventText(*qEffAnimEventLayout(QEFF_EV_ELSE), "");
      events += "            " + eventText(*qEffAnimEventLayout(QEFF_EV_END_IF), "");
    }
  }
  return "{\n"
         "  ANIMATIONS {\n"
         "    {\n"
         "      NAME every\n"
         "      ROOT crate\n"
         "      TRIGGER lamp\n"
         "      TRIGGER_KIND DAMAGE\n"
         "      PRIORITY 3\n"
         "      FLAGS { RANGE_TRIGGER CALLBACK RESTORE_STATES }\n"
         "      RANGE_MIN_SQUARED 4.0\n"
         "      RANGE_MAX_SQUARED 400.0\n"
         "      END_DELAY -99.0\n"
         "      DAMAGE 50.0\n"
         "      PREREQUISITE_MINIMUM 1\n"
         "      NODE_STATES { crate part }\n"
         "      LIGHTS { lamp }\n"
         "      SOUND_NODES { snd_hum }\n"
         "      CHILDREN { { NAME slot END_WITH_PARENT 1 } { NAME spare } }\n"
         "      PREREQUISITES { { ANIMATION other OPTIONAL 1 } { NODE part ACTIVE 0 } }\n"
         "      RESET { NAME undo EVENTS { { node_active ACTIVE 1 NODE crate } } }\n"
         "      SEQUENCES {\n"
         "        {\n"
         "          NAME main\n"
         "          MODE 3\n"
         "          EVENTS {\n" +
         events +
         "          }\n"
         "        }\n"
         "        { NAME later WAITING 1 }\n"
         "      }\n"
         "    }\n"
         "    { NAME other ROOT crate }\n"
         "  }\n"
         "}\n";
}

}  // namespace animtest
