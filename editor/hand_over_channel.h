// The channel between two copies of the program in editor mode: the running copy listens on
// this user's hand-over socket, a copy started with arguments sends them there and ends.
#pragma once

#include <span>
#include <string>

#include <QObject>

class QLocalServer;
class QLocalSocket;

namespace lumbrisk {

// Sends the hand-over text of `arguments` (index 0 is the program) to the running copy.
// False, and nothing sent, when there are no arguments or no copy listens; the caller then
// starts normally. Does not wait for the receiver to act on the text.
bool HandOverArguments(std::span<const std::string> arguments);

// What the receiving end allows its senders. A sender writes its text at once and closes, so a
// connection still open after the deadline is idle or stalled; a few open at once serve any
// number of copies started together.
struct THandOverLimits {
    int DeadlineMilliseconds = 5000;  // a connection is dropped, its text unread, when it lasts longer
    int MaximumConnections = 16;      // connections beyond these are closed at once
};

// The receiving end. Each connection's text (at most kHandOverByteLimit bytes are kept) is
// reported by TextReceived when the sender has closed it; a connection that sent nothing is not,
// nor one dropped by the limits.
class THandOverServer : public QObject {
    Q_OBJECT

public:
    explicit THandOverServer(QObject* parent = nullptr, THandOverLimits limits = {});

    // Starts listening on HandOverSocketPath(). A socket left by a copy that ended without
    // closing it is replaced; one that a running copy serves is left alone and false is
    // returned (that copy keeps receiving the hand-overs). False as well when no private
    // folder for the socket exists.
    bool Listen();
    bool IsListening() const;

signals:
    void TextReceived(const std::string& text);

private:
    void AcceptConnections();
    void ReadFrom(QLocalSocket* socket);
    void FinishConnection(QLocalSocket* socket);
    // Closes a connection past its deadline without reporting its text.
    void DropConnection(QLocalSocket* socket);
    // Marks the connection finished; false when it already was.
    bool EndConnection(QLocalSocket* socket);

    QLocalServer* Server_;
    THandOverLimits Limits_;
    int OpenConnections_ = 0;
};

}  // namespace lumbrisk
