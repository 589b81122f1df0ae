#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>

#include "tests/tools/StandinPost.h"

// A connection to the stand-in service on the loopback interface that sends
// exactly what a test gives it and reads what it is told to, as a hostile
// client would.
class RawConnection {
public:
    // With `receiveBuffer`, the socket's receive buffer is that small (a
    // client that reads slowly holds the service's answer back sooner).
    explicit RawConnection(int port, int receiveBuffer = 0) : socket_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        if (receiveBuffer > 0) {
            setsockopt(socket_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof(receiveBuffer));
        }
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(uint16_t(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = socket_ >= 0 && connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
        // A service that neither reads nor closes fails the test instead of holding it.
        timeval patience{kStandinReplySeconds, 0};
        setsockopt(socket_, SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof(patience));
    }
    ~RawConnection()
    {
        if (socket_ >= 0) {
            close(socket_);
        }
    }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool connected() const { return connected_; }

    // Ends the connection with a reset, as a client that crashed or a
    // network that dropped it would, dropping what the service did not read.
    void reset()
    {
        const linger abort{1, 0};
        setsockopt(socket_, SOL_SOCKET, SO_LINGER, &abort, sizeof(abort));
        close(socket_);
        socket_ = -1;
        closed_ = true;
    }

    // Sends the bytes; false once the service closed the connection.
    bool send(const std::string& bytes)
    {
        size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = ::send(socket_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) {
                return false;
            }
            sent += size_t(n);
        }
        return true;
    }

    // Reads what the service sends until it closes the connection, or until
    // `seconds` pass with nothing new (an answer on a connection it keeps).
    std::string read(std::chrono::seconds seconds)
    {
        std::string received;
        char buffer[16 * 1024];
        pollfd polled{socket_, POLLIN, 0};
        while (::poll(&polled, 1, int(std::chrono::milliseconds(seconds).count())) > 0) {
            const ssize_t n = recv(socket_, buffer, sizeof(buffer), 0);
            if (n <= 0) {
                closed_ = true;
                break;
            }
            received.append(buffer, size_t(n));
            if (answerIsWhole(received)) {
                break;
            }
        }
        return received;
    }

    // Whether the service closed the connection: waits up to `seconds` for its end.
    bool closedWithin(std::chrono::seconds seconds)
    {
        const auto end = std::chrono::steady_clock::now() + seconds;
        while (!closed_ && std::chrono::steady_clock::now() < end) {
            pollfd polled{socket_, POLLIN, 0};
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (::poll(&polled, 1, int(std::max<int64_t>(left.count(), 0))) > 0) {
                char buffer[4096];
                const ssize_t n = recv(socket_, buffer, sizeof(buffer), 0);
                closed_ = n <= 0;
            }
        }
        return closed_;
    }
    // The same, without waiting.
    bool closedNow()
    {
        pollfd polled{socket_, POLLIN, 0};
        if (!closed_ && ::poll(&polled, 1, 0) > 0) {
            char buffer[4096];
            closed_ = recv(socket_, buffer, sizeof(buffer), MSG_PEEK) <= 0;
        }
        return closed_;
    }

    // Reads at most `most` bytes of what came, without waiting (appended to
    // `into` when given): how many it read (0 when nothing is there yet), -1
    // once the service closed the connection.
    int readSome(size_t most, std::string* into = nullptr)
    {
        pollfd polled{socket_, POLLIN, 0};
        if (closed_ || ::poll(&polled, 1, 0) <= 0) {
            return closed_ ? -1 : 0;
        }
        char buffer[16 * 1024];
        const ssize_t n = recv(socket_, buffer, std::min(most, sizeof(buffer)), MSG_DONTWAIT);
        if (n <= 0) {
            closed_ = true;
            return -1;
        }
        if (into) {
            into->append(buffer, size_t(n));
        }
        return int(n);
    }

    // The status of an answer ("HTTP/1.1 431 ..."), 0 for none.
    static int statusOf(const std::string& answer)
    {
        return answer.rfind("HTTP/1.", 0) == 0 && answer.size() > 12 ? std::atoi(answer.c_str() + 9) : 0;
    }
    // The body of a whole answer.
    static std::string bodyOf(const std::string& answer)
    {
        const size_t end = answer.find("\r\n\r\n");
        return end == std::string::npos ? std::string() : answer.substr(end + 4);
    }

private:
    static bool answerIsWhole(const std::string& answer)
    {
        const size_t end = answer.find("\r\n\r\n");
        if (end == std::string::npos) {
            return false;
        }
        const size_t length = answer.find("Content-Length: ");
        return length != std::string::npos && length < end &&
               answer.size() >= end + 4 + std::stoul(answer.substr(length + 16));
    }

    int socket_ = -1;
    bool connected_ = false;
    bool closed_ = false;
};
