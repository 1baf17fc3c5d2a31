// The published symbolic names of the transport's result codes.
#include "platform/plat_net.h"
#include "qNetwork/qNetwork.h"

namespace {

// Turns a numeric result code into printable text by a linear search through a constant table
// built at compile time. The table pairs each code with a string literal, so a lookup allocates
// nothing and the returned pointer stays valid for the whole run. The codes enter the table in two
// ways, as full 32-bit values through E and as small numbers that platNetResult expands through D.
// qNetCheck puts the result into its error report.
struct Name {
  int32_t code;
  const char* name;
};

// The cast is needed because a value such as 0x80004005 does not fit a signed 32-bit integer, and
// brace initialisation refuses such narrowing. It keeps the bit pattern, so that code is stored as
// -2147467259.
constexpr int32_t E(uint32_t v) { return static_cast<int32_t>(v); }
// platNetResult has to stay constexpr, or kNames could no longer be built at compile time.
constexpr int32_t D(int code) { return platNetResult(code); }

// Codes that share a value keep their first name.
constexpr Name kNames[] = {
    {DP_OK, "DP_OK"},
    {D(5), "DPERR_ALREADYINITIALIZED"},
    {D(10), "DPERR_ACCESSDENIED"},
    {D(20), "DPERR_ACTIVEPLAYERS"},
    {D(30), "DPERR_BUFFERTOOSMALL"},
    {D(40), "DPERR_CANTADDPLAYER"},
    {D(50), "DPERR_CANTCREATEGROUP"},
    {D(60), "DPERR_CANTCREATEPLAYER"},
    {D(70), "DPERR_CANTCREATESESSION"},
    {D(80), "DPERR_CAPSNOTAVAILABLEYET"},
    {D(90), "DPERR_EXCEPTION"},
    {E(0x80004005u), "DPERR_GENERIC"},
    {D(120), "DPERR_INVALIDFLAGS"},
    {D(130), "DPERR_INVALIDOBJECT"},
    {E(0x80070057u), "DPERR_INVALIDPARAMS"},
    {D(150), "DPERR_INVALIDPLAYER"},
    {D(155), "DPERR_INVALIDGROUP"},
    {D(160), "DPERR_NOCAPS"},
    {D(170), "DPERR_NOCONNECTION"},
    {E(0x8007000Eu), "DPERR_OUTOFMEMORY"},
    {D(190), "DPERR_NOMESSAGES"},
    {D(200), "DPERR_NONAMESERVERFOUND"},
    {D(210), "DPERR_NOPLAYERS"},
    {D(220), "DPERR_NOSESSIONS"},
    {E(0x8000000Au), "DPERR_PENDING"},
    {D(230), "DPERR_SENDTOOBIG"},
    {D(240), "DPERR_TIMEOUT"},
    {D(250), "DPERR_UNAVAILABLE"},
    {E(0x80004001u), "DPERR_UNSUPPORTED"},
    {D(270), "DPERR_BUSY"},
    {D(280), "DPERR_USERCANCEL"},
    {E(0x80004002u), "DPERR_NOINTERFACE"},
    {D(290), "DPERR_CANNOTCREATESERVER"},
    {D(300), "DPERR_PLAYERLOST"},
    {D(310), "DPERR_SESSIONLOST"},
    {D(320), "DPERR_UNINITIALIZED"},
    {D(330), "DPERR_NONEWPLAYERS"},
    {D(340), "DPERR_INVALIDPASSWORD"},
    {D(350), "DPERR_CONNECTING"},
    {D(360), "DPERR_CONNECTIONLOST"},
    {D(370), "DPERR_UNKNOWNMESSAGE"},
    {D(380), "DPERR_CANCELFAILED"},
    {D(390), "DPERR_INVALIDPRIORITY"},
    {D(400), "DPERR_NOTHANDLED"},
    {D(410), "DPERR_CANCELLED"},
    {D(420), "DPERR_ABORTED"},
    {D(1000), "DPERR_BUFFERTOOLARGE"},
    {D(1010), "DPERR_CANTCREATEPROCESS"},
    {D(1020), "DPERR_APPNOTSTARTED"},
    {D(1030), "DPERR_INVALIDINTERFACE"},
    {D(1040), "DPERR_NOSERVICEPROVIDER"},
    {D(1050), "DPERR_UNKNOWNAPPLICATION"},
    {D(1070), "DPERR_NOTLOBBIED"},
    {D(1080), "DPERR_SERVICEPROVIDERLOADED"},
    {D(1090), "DPERR_ALREADYREGISTERED"},
    {D(1100), "DPERR_NOTREGISTERED"},
    {D(2000), "DPERR_AUTHENTICATIONFAILED"},
    {D(2010), "DPERR_CANTLOADSSPI"},
    {D(2020), "DPERR_ENCRYPTIONFAILED"},
    {D(2030), "DPERR_SIGNFAILED"},
    {D(2040), "DPERR_CANTLOADSECURITYPACKAGE"},
    {D(2050), "DPERR_ENCRYPTIONNOTSUPPORTED"},
    {D(2060), "DPERR_CANTLOADCAPI"},
    {D(2070), "DPERR_NOTLOGGEDIN"},
    {D(2080), "DPERR_LOGONDENIED"},
};

}  // namespace

// Scans in table order, so the order of the rows decides which name a shared value gets.
const char* qNetErrorName(int32_t code) {
  for (const Name& n : kNames)
    if (n.code == code) return n.name;
  // A code outside the table still yields a string, so callers can format the result without a
  // null check.
  return "unknown";
}
