// A build without the .html output's assets (-DORBISCRIBE_HTML=OFF).
#include "outputs/WebPageAssets.h"

namespace orbiscribe {

const WebPageAssets& webPageAssets()
{
    static const WebPageAssets none;
    return none;
}

} // namespace orbiscribe
