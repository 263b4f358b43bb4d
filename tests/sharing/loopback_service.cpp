/*
 * Runs a small HTTP/1.1 server for tests on the loopback interface, on a port the system picks.
 * One background thread accepts connections one at a time and reads each request until its headers
 * and announced body are in. It records the request with any multipart parts parsed, then replies
 * as the next queued behaviour says, or as the default when the queue is empty. The test thread
 * shares the recorded requests, behaviours, gallery lines and identifier counters under one mutex.
 * A byte written to a pipe wakes every blocking poll so the destructor can stop the thread.
 */
#include "tests/sharing/loopback_service.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <stdexcept>

namespace lumbrisk::testing {
namespace {

// Bytes that hold some of the protocol's words but are no answer.
constexpr char kGarbage[] = "\x00\xff\xfe<b>URL=nothing.jpg\r\npid=\x01\n";

// The text after `key` up to the next `stop` (or the end), in `text`.
std::string ValueAfter(const std::string& text, const std::string& key, char stop)
{
    // For example, on form-data; name="UID" with key name=" and stop '"' this gives UID; a missing
    // key gives an empty string, and a missing stop gives the rest of the text.
    const std::size_t start = text.find(key);
    if (start == std::string::npos)
        return {};
    const std::size_t end = text.find(stop, start + key.size());
    return text.substr(start + key.size(), end == std::string::npos ? std::string::npos : end - start - key.size());
}

// Finds a header by name, ignoring case, in CRLF-separated lines, and returns its value without
// leading spaces; an absent header gives an empty string.
std::string HeaderValue(const std::string& headerText, const std::string& name)
{
    std::size_t position = 0;
    while (position < headerText.size()) {
        const std::size_t end = headerText.find("\r\n", position);
        const std::string line = headerText.substr(position, end - position);
        position = end == std::string::npos ? headerText.size() : end + 2;
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos || line.size() < name.size())
            continue;
        // The name must fill everything before the colon, so a search for Content-Type does not
        // match a Content-Type-Options line.
        bool same = colon == name.size();
        for (std::size_t index = 0; same && index < name.size(); ++index)
            same = std::tolower(static_cast<unsigned char>(line[index])) ==
                   std::tolower(static_cast<unsigned char>(name[index]));
        if (same)
            return line.substr(line.find_first_not_of(' ', colon + 1));
    }
    return {};
}

bool SendAll(int connection, const std::string& bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of a SIGPIPE
        // that would end the test process.
        const ssize_t count = ::send(connection, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (count <= 0)
            return false;
        sent += static_cast<std::size_t>(count);
    }
    return true;
}

std::string Response(int status, const std::string& reason, const std::string& body)
{
    // With Connection: close and an exact Content-Length, the client knows where the body ends;
    // Serve closes the socket after each answer.
    return "HTTP/1.1 " + std::to_string(status) + " " + reason +
           "\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

}  // namespace

// Splits a multipart body into parts, or returns an empty vector if the layout is not followed
// exactly. The body must open with --boundary and CRLF. Each part needs headers, a blank line, and
// content ending at CRLF--boundary. The last delimiter must be followed by --CRLF at the very end.
std::vector<TReceivedPart> ParseMultipart(const std::string& body, const std::string& boundary)
{
    std::vector<TReceivedPart> parts;
    const std::string delimiter = "--" + boundary;
    if (body.rfind(delimiter + "\r\n", 0) != 0)
        return {};
    std::size_t position = delimiter.size() + 2;
    while (true) {
        const std::size_t headersEnd = body.find("\r\n\r\n", position);
        const std::size_t next = body.find("\r\n" + delimiter, position);
        // A delimiter before the blank line means a part with no header block, which is refused.
        if (headersEnd == std::string::npos || next == std::string::npos || next < headersEnd)
            return {};
        const std::string headers = body.substr(position, headersEnd - position) + "\r\n";
        const std::string disposition = HeaderValue(headers, "Content-Disposition");
        TReceivedPart part{ValueAfter(disposition, "name=\"", '"'), ValueAfter(disposition, "filename=\"", '"'),
                           HeaderValue(headers, "Content-Type"), body.substr(headersEnd + 4, next - headersEnd - 4)};
        parts.push_back(std::move(part));
        position = next + 2 + delimiter.size();
        if (body.compare(position, 4, "--\r\n") == 0 && position + 4 == body.size())
            return parts;
        if (body.compare(position, 2, "\r\n") != 0)
            return {};
        position += 2;
    }
}

TLoopbackService::TLoopbackService()
{
    Listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, which getsockname then reads back.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    // Any failing step throws, so a service that gets constructed has a listening socket and a
    // wake pipe.
    if (Listener_ < 0 || ::bind(Listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(Listener_, 16) != 0 || ::getsockname(Listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        ::pipe2(WakePipe_, O_CLOEXEC) != 0)
        throw std::runtime_error("Cannot open the loopback service");
    Port_ = ntohs(address.sin_port);
    Thread_ = std::thread([this] { Serve(); });
}

TLoopbackService::~TLoopbackService()
{
    // Nothing ever reads the wake byte, so the pipe stays readable and every later poll in Serve
    // or ServeConnection returns at once and sees the stop.
    Stop_.store(true);
    [[maybe_unused]] const ssize_t ignored = ::write(WakePipe_[1], "x", 1);
    // Joining before closing keeps the thread from polling a closed descriptor.
    Thread_.join();
    ::close(Listener_);
    ::close(WakePipe_[0]);
    ::close(WakePipe_[1]);
}

std::string TLoopbackService::BaseAddress() const
{
    return "http://127.0.0.1:" + std::to_string(Port_);
}

TSharingAddresses TLoopbackService::Addresses() const
{
    return {BaseAddress(), BaseAddress()};
}

void TLoopbackService::AnswerAll(TServiceBehaviour behaviour)
{
    std::lock_guard lock(Mutex_);
    Default_ = behaviour;
}

void TLoopbackService::AnswerNext(std::vector<TServiceBehaviour> behaviours)
{
    std::lock_guard lock(Mutex_);
    // Queued behaviours are used one per request, in order, before the default applies again.
    Next_.insert(Next_.end(), behaviours.begin(), behaviours.end());
}

void TLoopbackService::SetGalleryLines(std::string lines)
{
    std::lock_guard lock(Mutex_);
    GalleryLines_ = std::move(lines);
}

std::vector<TReceivedRequest> TLoopbackService::Requests() const
{
    std::lock_guard lock(Mutex_);
    return Requests_;
}

void TLoopbackService::WaitForRequests(std::size_t count) const
{
    std::unique_lock lock(Mutex_);
    RequestRead_.wait(lock, [&] { return Requests_.size() >= count; });
}

void TLoopbackService::Serve()
{
    // Connections are served one after another, so a Slow or Trickle reply holds up every later
    // connection until it ends.
    while (!StopRequested()) {
        pollfd waits[2] = {{Listener_, POLLIN, 0}, {WakePipe_[0], POLLIN, 0}};
        if (::poll(waits, 2, -1) <= 0 || (waits[1].revents & POLLIN) != 0)
            continue;
        const int connection = ::accept4(Listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        ServeConnection(connection);
        ::close(connection);
    }
}

void TLoopbackService::ServeConnection(int connection)
{
    // Reads until the headers and the announced body are in, or the peer or the test stops.
    std::string received;
    std::size_t headersEnd = std::string::npos;
    std::size_t needed = std::string::npos;
    char buffer[65536];
    // needed stays at npos until the headers are complete, then becomes the end of the headers + 4
    // + Content-Length; for example, headers ending at offset 100 with a length of 50 give 154.
    while (received.size() < needed) {
        pollfd waits[2] = {{connection, POLLIN, 0}, {WakePipe_[0], POLLIN, 0}};
        // A peer that closes, or a stop, before the request is complete returns before anything is
        // recorded, so such a connection neither counts as a request nor uses up a queued
        // behaviour.
        if (::poll(waits, 2, -1) <= 0 || StopRequested())
            return;
        const ssize_t count = ::recv(connection, buffer, sizeof buffer, 0);
        if (count <= 0)
            return;
        received.append(buffer, static_cast<std::size_t>(count));
        if (headersEnd == std::string::npos && (headersEnd = received.find("\r\n\r\n")) != std::string::npos) {
            const std::string length = HeaderValue(received.substr(0, headersEnd + 2), "Content-Length");
            needed = headersEnd + 4 + (length.empty() ? 0 : std::stoul(length));
        }
    }
    TReceivedRequest request;
    // From a request line such as POST /cgi-bin/share.exe HTTP/1.1, Method is POST and Target is
    // the text between the first two spaces.
    const std::string requestLine = received.substr(0, received.find("\r\n"));
    request.Method = requestLine.substr(0, requestLine.find(' '));
    request.Target = ValueAfter(requestLine, " ", ' ');
    request.HeaderText = received.substr(requestLine.size() + 2, headersEnd + 2 - requestLine.size() - 2);
    request.Body = received.substr(headersEnd + 4);
    // The boundary is read from Content-Type up to a following semicolon, if there is one; without
    // a boundary Parts stays empty.
    const std::string boundary = ValueAfter(HeaderValue(request.HeaderText, "Content-Type"), "boundary=", ';');
    if (!boundary.empty())
        request.Parts = ParseMultipart(request.Body, boundary);

    TServiceBehaviour behaviour;
    std::string answer;
    {
        std::lock_guard lock(Mutex_);
        behaviour = Default_;
        if (!Next_.empty()) {
            behaviour = Next_.front();
            Next_.pop_front();
        }
        if (behaviour.Reply == TServiceReply::Protocol)
            answer = ProtocolAnswer(request);
        Requests_.push_back(request);
    }
    RequestRead_.notify_all();

    switch (behaviour.Reply) {
    case TServiceReply::Protocol: SendAll(connection, Response(200, "OK", answer)); break;
    case TServiceReply::ErrorCode:
        SendAll(connection, Response(200, "OK", "<html>ERR=" + std::to_string(behaviour.ErrorCode) + "\r\n</html>"));
        break;
    case TServiceReply::Garbage:
        // An explicit length keeps any zero bytes inside the array and drops only its terminator.
        SendAll(connection, Response(200, "OK", std::string(kGarbage, sizeof kGarbage - 1)));
        break;
    case TServiceReply::HttpError:
        // A 500 whose body looks like success, so the client has to go by the status.
        SendAll(connection, Response(500, "Internal Server Error", "OK!\r\nURL=http://x/1/abcd1234_ctr.htm\r\n"));
        break;
    case TServiceReply::Slow: {
        // Holds the connection until the client closes it or the test ends.
        pollfd waits[2] = {{connection, POLLIN, 0}, {WakePipe_[0], POLLIN, 0}};
        // Reads and discards until the client closes or the test stops; no answer is ever sent.
        while (::poll(waits, 2, -1) > 0 && !StopRequested() && ::recv(connection, buffer, sizeof buffer, 0) > 0) {
        }
        break;
    }
    case TServiceReply::Drop: break;
    case TServiceReply::Given: SendAll(connection, Response(behaviour.Status, "Given", behaviour.Body)); break;
    case TServiceReply::Trickle: {
        const std::string whole = Response(200, "OK", behaviour.Body);
        // The headers go out at once with the full Content-Length, and the body then follows one
        // byte at a time.
        const std::size_t bodyStart = whole.size() - behaviour.Body.size();
        if (!SendAll(connection, whole.substr(0, bodyStart)))
            break;
        // Until the client hangs up or the test ends.
        for (std::size_t index = bodyStart; index < whole.size(); ++index) {
            pollfd wake = {WakePipe_[0], POLLIN, 0};
            // The poll on the wake pipe is also the pause: a return of 0 means the interval passed
            // with no stop, so the next byte goes out.
            if (::poll(&wake, 1, static_cast<int>(kTrickleInterval.count())) != 0 || StopRequested() ||
                !SendAll(connection, whole.substr(index, 1)))
                break;
        }
        break;
    }
    }
}

// Called with the mutex held.
std::string TLoopbackService::ProtocolAnswer(const TReceivedRequest& request)
{
    const std::string base = BaseAddress();
    // A GET for the gallery list gets OK! followed by whatever SetGalleryLines set; any other GET,
    // and any other method, gets error 6.
    if (request.Method == "GET" && request.Target.rfind("/cgi-bin/share.exe?cmd=gl&upld=1&uid=", 0) == 0)
        return "OK!\r\n" + GalleryLines_;
    if (request.Method != "POST")
        return "ERR=6\r\n";
    auto field = [&](const std::string& name) -> const TReceivedPart* {
        for (const TReceivedPart& part : request.Parts)
            if (part.Name == name)
                return &part;
        return nullptr;
    };
    const TReceivedPart* file = field("upfile");
    // A missing or empty file field is error 1; a file that does not start with the two expected
    // bytes is error 3.
    if (file == nullptr || file->Value.empty())
        return "ERR=1\r\n";
    if (file->Value.rfind("\xFF\xD8", 0) != 0)
        return "ERR=3\r\n";
    // upload.exe answers with an image address numbered from 1, one number per such upload.
    if (request.Target == "/cgi-bin/upload.exe")
        return "<html>OK!\r\nURL=" + base + "/img/" + std::to_string(++Images_) + ".jpg\r\n</html>";
    if (request.Target != "/cgi-bin/share.exe")
        return "ERR=6\r\n";
    std::string user = field("UID") != nullptr ? field("UID")->Value : "";
    std::string gallery = field("PID") != nullptr ? field("PID")->Value : "";
    if (user.empty()) {
        // ++NewAccounts_ % 1000 binds before the addition, so the first new account gives 1000 + 1
        // = 1001, kept as 001, which makes newus001; the 1000th gives 1000 + 0 and newus000.
        const std::string number = std::to_string(1000 + ++NewAccounts_ % 1000);
        user = "newus" + number.substr(1);
    }
    // A missing gallery gets 40 plus the count of new galleries so far, so the first is 41.
    if (gallery.empty())
        gallery = std::to_string(40 + ++NewGalleries_);
    // Answers with the user's page address and the gallery identifier, which the batch tests read
    // back as newus001 and 41.
    return "<html>OK!\r\nURL=" + base + "/1/" + user + "_ctr.htm\r\nPID=" + gallery + "\r\n</html>";
}

}  // namespace lumbrisk::testing
