// A small HTTP server on the loopback address for the client's tests. It
// listens on an ephemeral port of 127.0.0.1, reads each request whole
// (header block, then Content-Length body bytes and the CR LF behind them),
// keeps its exact bytes, and answers with what the test's handler returns:
// the reply bytes, sent at once or in pieces, or no answer at all until the
// server stops.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class ZHTTPTestServer
{
public:
    struct Reply
    {
        std::string bytes;
        // Bytes per send (0: all at once); pauseMicros between pieces.
        size_t pieceSize = 0;
        int pauseMicros = 0;
        // Never answer; the connection stays open until Stop.
        bool hang = false;
    };
    typedef std::function<Reply(const std::string& request)> Handler;

    ZHTTPTestServer()
    {
        listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int yes = 1;
        setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        ::listen(listener, 128);
        socklen_t size = sizeof(address);
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
        port = ntohs(address.sin_port);
        if (::pipe(stopPipe) != 0)
            stopPipe[0] = stopPipe[1] = -1;
        acceptor = std::thread([this] { AcceptLoop(); });
    }

    ~ZHTTPTestServer() { Stop(); }

    void SetHandler(Handler h)
    {
        std::lock_guard<std::mutex> lock(mutex);
        handler = std::move(h);
    }
    // Answers every request with the same reply.
    void SetReply(const Reply& reply)
    {
        SetHandler([reply](const std::string&) { return reply; });
    }
    void SetReply(const std::string& bytes)
    {
        Reply r;
        r.bytes = bytes;
        SetReply(r);
    }

    int Port() const { return port; }
    std::string Host() const { return "127.0.0.1:" + std::to_string(port); }

    std::vector<std::string> Requests()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return requests;
    }

    // Closes every connection (hanging ones included) and joins the threads.
    void Stop()
    {
        if (stopped.exchange(true))
            return;
        if (stopPipe[1] >= 0)
            (void)::write(stopPipe[1], "x", 1);
        if (acceptor.joinable())
            acceptor.join();
        std::vector<std::thread> joined;
        {
            std::lock_guard<std::mutex> lock(mutex);
            joined.swap(connections);
        }
        for (std::thread& t : joined)
            t.join();
        ::close(listener);
        ::close(stopPipe[0]);
        ::close(stopPipe[1]);
    }

    // A port on which nothing listens (bound, then closed at once).
    static int UnusedPort()
    {
        int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        socklen_t size = sizeof(address);
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &size);
        ::close(s);
        return ntohs(address.sin_port);
    }

private:
    void AcceptLoop()
    {
        for (;;)
        {
            pollfd fds[2] = {{listener, POLLIN, 0}, {stopPipe[0], POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0)
                continue;
            if (fds[1].revents)
                return;
            if (!(fds[0].revents & POLLIN))
                continue;
            const int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            std::lock_guard<std::mutex> lock(mutex);
            connections.emplace_back([this, client] { Serve(client); });
        }
    }

    // Waits for the stop signal for up to ms milliseconds; true when stopping.
    bool WaitStop(int ms)
    {
        pollfd fd = {stopPipe[0], POLLIN, 0};
        return ::poll(&fd, 1, ms) > 0;
    }

    bool ReadRequest(int client, std::string& request)
    {
        char buffer[4096];
        size_t needed = std::string::npos;
        for (;;)
        {
            if (needed == std::string::npos)
            {
                const size_t end = request.find("\r\n\r\n");
                if (end != std::string::npos)
                {
                    needed = end + 4;
                    const size_t at = request.find("Content-Length: ");
                    if (at != std::string::npos && at < end)
                        needed += std::strtoul(request.c_str() + at + 16, nullptr, 10) + 2;
                }
            }
            if (needed != std::string::npos && request.size() >= needed)
                return true;
            pollfd fds[2] = {{client, POLLIN, 0}, {stopPipe[0], POLLIN, 0}};
            if (::poll(fds, 2, 10000) <= 0 || fds[1].revents)
                return false;
            const ssize_t n = ::recv(client, buffer, sizeof(buffer), 0);
            if (n <= 0)
                return false;
            request.append(buffer, static_cast<size_t>(n));
        }
    }

    void Serve(int client)
    {
        int yes = 1;
        setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof(yes));
        std::string request;
        if (ReadRequest(client, request))
        {
            Handler h;
            {
                std::lock_guard<std::mutex> lock(mutex);
                requests.push_back(request);
                h = handler;
            }
            Reply reply = h ? h(request) : Reply{};
            if (reply.hang)
            {
                WaitStop(-1);
            }
            else
            {
                const size_t piece = reply.pieceSize ? reply.pieceSize : reply.bytes.size();
                for (size_t at = 0; at < reply.bytes.size(); at += piece)
                {
                    const size_t n = std::min(piece, reply.bytes.size() - at);
                    if (::send(client, reply.bytes.data() + at, n, MSG_NOSIGNAL) < 0)
                        break;
                    if (reply.pauseMicros > 0 && WaitStop(reply.pauseMicros / 1000 + 1))
                        break;
                }
            }
        }
        ::shutdown(client, SHUT_WR);
        ::close(client);
    }

    int listener = -1;
    int port = 0;
    int stopPipe[2] = {-1, -1};
    std::atomic<bool> stopped{false};
    std::thread acceptor;
    std::mutex mutex;
    Handler handler;
    std::vector<std::string> requests;
    std::vector<std::thread> connections;
};

// The body of a request the server kept (what follows the header block,
// without the CR LF behind it).
inline std::string RequestBody(const std::string& request)
{
    const size_t start = request.find("\r\n\r\n") + 4;
    return request.substr(start, request.size() - start - 2);
}

// A 200 reply carrying the XML text.
inline std::string XmlReply(const std::string& xml)
{
    return "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: " + std::to_string(xml.size()) +
           "\r\n\r\n" + xml;
}
