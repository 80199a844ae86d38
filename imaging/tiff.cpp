#include "imaging/decoders.h"

namespace imaging {

DecodeResult DecodeTiff(Bytes /*file*/) { return NotRecognised(); }

}  // namespace imaging
