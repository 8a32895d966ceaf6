#include "host/core/message.h"

namespace host {

void Message::reset() {
    Handle = 0;
    Number = 0;
    WordParm = 0;
    LongParm = 0;
    DoubleParm = 0;
    StringParm = String();
    PowerObjectParm = Value();
    Processed = false;
    ReturnValue = 0;
}

HOST_REGISTER_CLASS_AS(Message, "message", "nonvisualobject", [](ClassBuilder<Message>& c) {
    c.variable("handle", &Message::Handle);
    c.variable("number", &Message::Number);
    c.variable("wordparm", &Message::WordParm);
    c.variable("longparm", &Message::LongParm);
    c.variable("doubleparm", &Message::DoubleParm);
    c.variable("stringparm", &Message::StringParm);
    c.variable("powerobjectparm", &Message::PowerObjectParm);
    c.variable("processed", &Message::Processed);
    c.variable("returnvalue", &Message::ReturnValue);
});

std::shared_ptr<Message> messageObject() {
    static std::shared_ptr<Message> m = [] {
        auto o = std::static_pointer_cast<Message>(ClassRegistry::instance().create("message"));
        return o ? o : std::make_shared<Message>();
    }();
    // Registered after first use during start-up: take the class when it is there.
    if (!m->classInfo()) m->setClassInfo(ClassRegistry::instance().find("message"));
    return m;
}

Message& message() {
    return *messageObject();
}

}  // namespace host
