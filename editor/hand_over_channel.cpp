#include "editor/hand_over_channel.h"

#include <filesystem>
#include <vector>

#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <QVariant>

#include "editor/hand_over_folder.h"
#include "editor/hand_over_text.h"

namespace lumbrisk {

namespace {

// Milliseconds a local connection may take; the other copy answers from its event loop.
constexpr int kConnectTimeout = 2000;
constexpr int kTransferTimeout = 5000;

// The text received so far on one connection, kept on the socket itself.
constexpr char kReceivedProperty[] = "lumbriskReceived";
constexpr char kFinishedProperty[] = "lumbriskFinished";

QString SocketPathOrEmpty()
{
    try {
        return QString::fromStdString(HandOverSocketPath().string());
    } catch (const EHandOverFolder&) {
        return {};
    }
}

bool SomeoneListens(const QString& path)
{
    QLocalSocket probe;
    probe.connectToServer(path);
    const bool connected = probe.waitForConnected(kConnectTimeout);
    probe.abort();
    return connected;
}

}  // namespace

bool HandOverArguments(std::span<const std::string> arguments)
{
    if (arguments.size() < 2)
        return false;
    const QString path = SocketPathOrEmpty();
    if (path.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(kConnectTimeout))
        return false;
    std::vector<std::string> absolute(arguments.begin(), arguments.end());
    const std::string workingFolder = std::filesystem::current_path().string();
    for (std::size_t index = 1; index < absolute.size(); ++index)
        absolute[index] = HandOverArgument(absolute[index], workingFolder);
    const std::string text = BuildHandOverText(absolute);
    socket.write(text.data(), static_cast<qint64>(text.size()));
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(kTransferTimeout))
            return false;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(kTransferTimeout);
    return true;
}

THandOverServer::THandOverServer(QObject* parent, THandOverLimits limits)
    : QObject(parent), Server_(new QLocalServer(this)), Limits_(limits)
{
    Server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(Server_, &QLocalServer::newConnection, this, &THandOverServer::AcceptConnections);
}

bool THandOverServer::Listen()
{
    const QString path = SocketPathOrEmpty();
    if (path.isEmpty())
        return false;
    // With access options the library binds beside the name and renames the socket over it,
    // which would take a live copy's mailbox: so a copy answering there is left alone, and a
    // socket nobody answers on, left by a copy that ended without closing it, is replaced.
    if (SomeoneListens(path))
        return false;
    QLocalServer::removeServer(path);
    return Server_->listen(path);
}

bool THandOverServer::IsListening() const
{
    return Server_->isListening();
}

void THandOverServer::AcceptConnections()
{
    while (QLocalSocket* socket = Server_->nextPendingConnection()) {
        // Each open connection holds buffers; idle ones in numbers would hold the memory of many.
        if (OpenConnections_ >= Limits_.MaximumConnections) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        ++OpenConnections_;
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { ReadFrom(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] { FinishConnection(socket); });
        QTimer::singleShot(Limits_.DeadlineMilliseconds, socket, [this, socket] { DropConnection(socket); });
        ReadFrom(socket);
        // A sender may have written and closed before the signals were connected.
        if (socket->state() == QLocalSocket::UnconnectedState)
            FinishConnection(socket);
    }
}

bool THandOverServer::EndConnection(QLocalSocket* socket)
{
    if (socket->property(kFinishedProperty).toBool())
        return false;
    socket->setProperty(kFinishedProperty, true);
    --OpenConnections_;
    socket->deleteLater();
    return true;
}

void THandOverServer::DropConnection(QLocalSocket* socket)
{
    if (EndConnection(socket))
        socket->abort();
}

void THandOverServer::FinishConnection(QLocalSocket* socket)
{
    if (socket->property(kFinishedProperty).toBool())
        return;
    ReadFrom(socket);
    EndConnection(socket);
    const QByteArray received = socket->property(kReceivedProperty).toByteArray();
    // A copy that only checks whether someone listens sends nothing.
    if (!received.isEmpty())
        emit TextReceived(received.toStdString());
}

void THandOverServer::ReadFrom(QLocalSocket* socket)
{
    QByteArray received = socket->property(kReceivedProperty).toByteArray();
    const QByteArray arrived = socket->readAll();
    const auto room = static_cast<qsizetype>(kHandOverByteLimit) - received.size();
    if (room > 0) {
        received.append(arrived.left(room));
        socket->setProperty(kReceivedProperty, received);
    }
}

}  // namespace lumbrisk
