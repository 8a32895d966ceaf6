#pragma once
// The runtime's Message object: how TriggerEvent and PostEvent with a word
// and a long, OpenWithParm and CloseWithReturn hand values to the script
// that runs next. There is one, global, as in the runtime; scripts reach
// its properties by name too ("StringParm", "wordparm", …).
#include <cstdint>
#include <memory>

#include "host/core/object.h"

namespace host {

class Message : public PowerObject {
public:
    int32_t Handle = 0;
    uint16_t Number = 0;
    int32_t WordParm = 0;  // a long, as the runtime keeps it
    int32_t LongParm = 0;
    double DoubleParm = 0;
    String StringParm;
    // A reference to an object, or a structure (OpenWithParm takes either).
    Value PowerObjectParm;
    bool Processed = false;
    int32_t ReturnValue = 0;  // the default return value of a notification

    // Back to the state at start-up.
    void reset();
};

// The application's Message object.
Message& message();
std::shared_ptr<Message> messageObject();

}  // namespace host
