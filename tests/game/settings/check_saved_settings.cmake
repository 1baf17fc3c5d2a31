# Runs the program once, headless, with an empty configuration directory
# (RUN_CHECK does the run and its checks), then reads the user's hive file.
file(REMOVE_RECURSE ${CONFIG_HOME})
include(${RUN_CHECK})
set(hive ${CONFIG_HOME}/Quellmarch/VantirEmberGateDemo/0.169/HKEY_CURRENT_USER.reg)
if(NOT EXISTS ${hive})
  message(FATAL_ERROR "no ${hive} after the run")
endif()
file(READ ${hive} text)
# The detail file's choices for a machine of today, and the table's defaults.
foreach(value "VMode\"=dword:00000005" "EffectsLevel_SW\"=dword:00000000" "EffectsLevel_HW\"=dword:00000000"
              "ObjectLOD_SW\"=dword:00000000" "TextureMemory_SW\"=dword:00000000" "SoundLOD\"=dword:00000000"
              "HWCardFlag\"=dword:00000001" "D3DFlag\"=dword:00000001" "CDAudio\"=dword:00000001"
              "GameCtlOptions\"=dword:00000008" "BRS\"=dword:00000001" "MuteSound\"=dword:00000000")
  string(FIND "${text}" "\"${value}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the registry lacks \"${value}:\n${text}")
  endif()
endforeach()
# Lighting, transparency, perspective and the global light: full detail.
foreach(family SW HW)
  string(REGEX MATCH "\"GfxFlags_${family}\"=dword:([0-9a-f]+)" found "${text}")
  if(NOT found)
    message(FATAL_ERROR "the registry lacks GfxFlags_${family}:\n${text}")
  endif()
  math(EXPR full "0x${CMAKE_MATCH_1} & 0x1B")
  if(NOT full EQUAL 27)
    message(FATAL_ERROR "GfxFlags_${family} is 0x${CMAKE_MATCH_1}, not full detail")
  endif()
endforeach()
foreach(name FullScreen HUDFlag HWAPI Network NetListen Replicate VStride JoystickNumAxes)
  string(FIND "${text}" "\"${name}\"" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "the registry holds the session-only setting ${name}:\n${text}")
  endif()
endforeach()
