/*
 * The constructor binds and listens before starting the accept thread, so a client can connect as
 * soon as it returns. Serve accepts connections and gives each a thread in ServeClient, which
 * repeats ReadRequest, the handler and SendAll. The counters, recorded requests, client sockets
 * and client threads are shared under m_Mutex, and m_Stopping ends the loops. The destructor ends
 * the accept thread first, then wakes and joins the connection threads, and closes their sockets
 * last.
 */
#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for tests: a thread per connection, kept alive until the
// client closes it, answers from a handler the test gives. With a connection limit it serves that
// many connections at a time, as a server with a fixed pool of workers does, and leaves the rest in
// its listen backlog. Nothing leaves the machine.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace test_http
{
struct Request
{
    std::string method;
    std::string target;                         // path and query as sent
    std::map<std::string, std::string> headers; // names in lower case
    std::string body;
};

struct Response
{
    int status = 200;
    std::string reason = "OK";
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // Without a Content-Length header, and the connection closes after the body.
    bool omitLength = false;
    // The body goes in pieces of this size with a pause after each (0: at once).
    size_t chunkSize = 0;
    int pauseMilliseconds = 0;
};

class LoopbackServer
{
public:
    // Runs on the connection threads without m_Mutex held, so calls may overlap when several
    // connections are open, and state the handler shares needs its own lock.
    typedef std::function<Response(const Request&)> Handler;

    explicit LoopbackServer(Handler handler, int maxConnections = 0)
        : m_Handler(std::move(handler)), m_MaxConnections(maxConnections)
    {
        m_Listen = socket(AF_INET, SOCK_STREAM, 0);
        int yes = 1;
        setsockopt(m_Listen, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system pick a free port, which getsockname reads back below, so servers
        // running at the same time do not collide.
        address.sin_port = 0;
        bind(m_Listen, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        socklen_t length = sizeof(address);
        getsockname(m_Listen, reinterpret_cast<sockaddr*>(&address), &length);
        m_Port = ntohs(address.sin_port);
        listen(m_Listen, 16);
        m_Thread = std::thread([this] { Serve(); });
    }

    ~LoopbackServer()
    {
        {
            // Set under the mutex although it is atomic: otherwise the change could fall between
            // Serve's test of the wait condition and its sleep, and the notification would be
            // lost.
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Stopping = true;
        }
        m_SlotFreed.notify_all();
        // Wakes an accept that is blocked. The descriptor is closed only after the join, so its
        // number cannot be reused while Serve still uses it.
        shutdown(m_Listen, SHUT_RDWR);
        m_Thread.join();
        close(m_Listen);
        std::vector<std::thread> clients;
        {
            // Serve has ended, so neither list can grow any more. The threads are swapped out and
            // joined without the lock, because ServeClient takes it on its way out and would
            // otherwise deadlock with the join.
            std::lock_guard<std::mutex> lock(m_Mutex);
            for (int client : m_ClientSockets)
                shutdown(client, SHUT_RDWR);
            clients.swap(m_ClientThreads);
        }
        for (std::thread& client : clients)
            client.join();
        for (int client : m_ClientSockets)
            close(client);
    }

    int GetPort() const { return m_Port; }
    std::string Url(const std::string& path) const
    {
        return "http://127.0.0.1:" + std::to_string(m_Port) + path;
    }

    // Connections accepted so far, and the most that were open at once.
    int GetConnectionCount()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Accepted;
    }
    int GetMostOpenConnections()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_MostOpen;
    }

    // Every request received so far.
    std::vector<Request> GetRequests()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Requests;
    }

private:
    // Reads one request. Bytes received past its end stay in pending for the next call, so
    // requests sent back to back are not lost. False when the connection ends or fails before the
    // request is complete.
    static bool ReadRequest(int socket, std::string& pending, Request& request)
    {
        size_t headerEnd;
        while ((headerEnd = pending.find("\r\n\r\n")) == std::string::npos)
        {
            char buffer[4096];
            const ssize_t got = recv(socket, buffer, sizeof(buffer), 0);
            if (got <= 0)
                return false;
            pending.append(buffer, size_t(got));
        }
        const std::string head = pending.substr(0, headerEnd);
        pending.erase(0, headerEnd + 4);
        size_t lineEnd = head.find("\r\n");
        const std::string requestLine = head.substr(0, lineEnd);
        const size_t space1 = requestLine.find(' ');
        const size_t space2 = requestLine.find(' ', space1 + 1);
        request.method = requestLine.substr(0, space1);
        // For "GET /a HTTP/1.1" the spaces are at 3 and 6, so the target is the 2 characters from
        // 4, "/a".
        request.target = requestLine.substr(space1 + 1, space2 - space1 - 1);
        while (lineEnd != std::string::npos)
        {
            const size_t next = head.find("\r\n", lineEnd + 2);
            // head excludes the blank line's break, so the last header has no line break after it
            // and runs to the end.
            const std::string line =
                head.substr(lineEnd + 2, next == std::string::npos ? std::string::npos : next - lineEnd - 2);
            const size_t colon = line.find(':');
            if (colon != std::string::npos)
            {
                std::string name = line.substr(0, colon);
                for (char& c : name)
                    c = char(tolower(c));
                size_t value = colon + 1;
                while (value < line.size() && line[value] == ' ')
                    ++value;
                // A name sent twice keeps its last value.
                request.headers[name] = line.substr(value);
            }
            lineEnd = next;
        }
        const auto length = request.headers.find("content-length");
        const size_t bodyLength = length != request.headers.end() ? size_t(std::stoul(length->second)) : 0;
        while (pending.size() < bodyLength)
        {
            char buffer[65536];
            const ssize_t got = recv(socket, buffer, sizeof(buffer), 0);
            if (got <= 0)
                return false;
            pending.append(buffer, size_t(got));
        }
        request.body = pending.substr(0, bodyLength);
        pending.erase(0, bodyLength);
        return true;
    }

    static bool SendAll(int socket, const char* data, size_t length)
    {
        while (length > 0)
        {
            // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE
            // that would end the test process. send may take only part of the data, hence the
            // loop.
            const ssize_t sent = send(socket, data, length, MSG_NOSIGNAL);
            if (sent <= 0)
                return false;
            data += sent;
            length -= size_t(sent);
        }
        return true;
    }

    void Serve()
    {
        while (!m_Stopping)
        {
            if (m_MaxConnections > 0)
            {
                std::unique_lock<std::mutex> lock(m_Mutex);
                // Waits before accept, so a connection over the limit stays in the backlog. Only
                // this thread raises m_Open, so a slot seen free here is still free after accept.
                m_SlotFreed.wait(lock, [this] { return m_Stopping || m_Open < m_MaxConnections; });
                if (m_Stopping)
                    break;
            }
            const int client = accept(m_Listen, nullptr, nullptr);
            if (client < 0)
            {
                if (m_Stopping)
                    break;
                continue;
            }
            std::lock_guard<std::mutex> lock(m_Mutex);
            ++m_Accepted;
            // Raised before the thread starts, so its matching decrement cannot come first.
            m_MostOpen = std::max(m_MostOpen, ++m_Open);
            m_ClientSockets.push_back(client);
            m_ClientThreads.emplace_back([this, client] { ServeClient(client); });
        }
    }

    // One connection: requests in turn until the client closes it.
    void ServeClient(int client)
    {
        {
            std::string pending;
            Request request;
            while (!m_Stopping && ReadRequest(client, pending, request))
            {
                {
                    std::lock_guard<std::mutex> lock(m_Mutex);
                    // Recorded before the handler runs, so a test that has its response also finds
                    // the request in GetRequests.
                    m_Requests.push_back(request);
                }
                const Response response = m_Handler(request);
                std::string head =
                    "HTTP/1.1 " + std::to_string(response.status) + " " + response.reason + "\r\n";
                for (const auto& header : response.headers)
                    head += header.first + ": " + header.second + "\r\n";
                if (!response.omitLength)
                    head += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
                else
                    head += "Connection: close\r\n";
                head += "\r\n";
                bool ok = SendAll(client, head.data(), head.size());
                // A body of 10 bytes with chunkSize 4 goes out as 4, 4 and 2. The pause follows
                // the last piece too.
                const size_t chunk = response.chunkSize > 0 ? response.chunkSize : response.body.size();
                for (size_t at = 0; ok && at < response.body.size(); at += chunk)
                {
                    ok = SendAll(client, response.body.data() + at,
                                 std::min(chunk, response.body.size() - at));
                    if (response.pauseMilliseconds > 0)
                        std::this_thread::sleep_for(std::chrono::milliseconds(response.pauseMilliseconds));
                }
                // Without a length the client learns where the body ends only from the close.
                if (!ok || response.omitLength)
                    break;
                // ReadRequest adds to headers without clearing them: a content-length left from a
                // POST would make the next GET wait for a body.
                request = Request();
            }
        }
        // Only shut down, not closed: the number stays reserved, so the destructor's shutdown
        // cannot hit an unrelated descriptor that reused it.
        shutdown(client, SHUT_RDWR);
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            --m_Open;
        }
        m_SlotFreed.notify_all();
    }

    Handler m_Handler;
    // 0 means no limit, and Serve then skips the wait.
    int m_MaxConnections = 0;
    int m_Open = 0;
    int m_MostOpen = 0;
    int m_Accepted = 0;
    std::condition_variable m_SlotFreed;
    int m_Listen = -1;
    int m_Port = 0;
    // Atomic because the loop conditions read it without m_Mutex.
    std::atomic<bool> m_Stopping{false};
    std::mutex m_Mutex;
    std::vector<Request> m_Requests;
    // Closed by the destructor, after the threads ended.
    std::vector<int> m_ClientSockets;
    std::vector<std::thread> m_ClientThreads;
    std::thread m_Thread;
};
} // namespace test_http
