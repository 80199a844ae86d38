#include "imaging/decoders.h"

namespace imaging {

DecodeResult DecodeTga(Bytes /*file*/) { return NotRecognised(); }

}  // namespace imaging
