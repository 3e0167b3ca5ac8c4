// The one way a handler is connected: an error escaping it is shown in the general error box
// and the program goes on, the handler receives the signal's arguments it asks for, and the
// connection ends with its receiver.
#include <gtest/gtest.h>

#include <QObject>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Guard.h"
#include "support/ScriptedUser.h"

namespace {

class Sender : public QObject {
    Q_OBJECT
  signals:
    void Fired(int value);
};

class Receiver : public QObject {
  public:
    std::vector<int> seen;
    int bare = 0;
    void Take(int value) {
        if (value < 0) throw std::runtime_error("negative " + std::to_string(value));
        seen.push_back(value);
    }
    void Bare() { ++bare; }
};

TEST(Connect, AnErrorOfAHandlerIsShownAndTheNextSignalIsHandled) {
    ScriptedUser user;
    Sender sender;
    Receiver receiver;
    Platform::Connect(&sender, &Sender::Fired, &receiver, &Receiver::Take);
    Platform::Connect(&sender, &Sender::Fired, &receiver, &Receiver::Bare);
    user.ExpectError("negative -1.");
    emit sender.Fired(-1);
    emit sender.Fired(7);
    EXPECT_TRUE(user.Done());
    EXPECT_EQ(receiver.seen, std::vector<int>{7});
    EXPECT_EQ(receiver.bare, 2);
}

TEST(Connect, ACallableIsGuardedAndTheConnectionEndsWithItsReceiver) {
    ScriptedUser user;
    Sender sender;
    auto receiver = std::make_unique<QObject>();
    int calls = 0;
    Platform::Connect(&sender, &Sender::Fired, receiver.get(), [&](int value) {
        ++calls;
        if (value == 0) throw std::out_of_range("zero");
    });
    user.ExpectError("zero");
    emit sender.Fired(0);
    EXPECT_TRUE(user.Done());
    receiver.reset();
    emit sender.Fired(0);
    EXPECT_EQ(calls, 1);
}

}  // namespace

#include "connect_test.moc"
