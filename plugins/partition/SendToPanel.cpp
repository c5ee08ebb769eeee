#include "SendToPanel.h"

namespace VMK {

std::unique_ptr<SendToPanel> makeSendToPanel()
{
    return std::make_unique<SendToPanel>();
}

} // namespace VMK
