// What the bench's server takes from a client and how long it waits for it.
#pragma once

#include <chrono>
#include <cstddef>

namespace gaugeview {

inline constexpr std::size_t longestHead = 64 << 10;  // 431 beyond
inline constexpr std::size_t longestBody = 1 << 20;   // a request's body, or a page's message; 413 beyond
inline constexpr std::size_t longestScenarioText = 256 << 10;  // a scenario's text
inline constexpr std::size_t longestRequest = 16 << 10;        // every change but a scenario
inline constexpr std::size_t mostConnections = 500;            // open at once; 503 beyond
inline constexpr int mostRequests = 1000;                      // on one connection
// Answers to a page's actions that it has not taken yet; beyond, the page
// reads nothing and its socket closes.
inline constexpr std::size_t mostReplies = 64;
// The bytes that every page together may hold waiting to be sent, beyond
// what the bench keeps itself for any page (each module's newest picture,
// the newest whole state and the changes since it), each message counted
// once however many pages hold it: older pictures and states that slow
// pages have not taken yet, and answers. Past it the slowest page is
// closed. A page that keeps up holds nothing beyond the bench's own, and a
// state as large as a bench keeps in practice (32 kept lines of 23,000
// clicks each make 8.4 MB) leaves room for seven pages to be still taking
// an older one, yet the bench stays far from what the machine has free
// whatever 500 pages do.
inline constexpr std::size_t mostHeldForPages = 64 << 20;

inline constexpr std::chrono::milliseconds headTime{5000};   // from its first byte (or the connection); 408
inline constexpr std::chrono::milliseconds bodyTime{25000};  // from the head's end; 408
inline constexpr std::chrono::milliseconds idleTime{2000};   // between requests on a connection kept open
// An answer or a message of which the client takes no byte for this long
// closes its connection.
inline constexpr std::chrono::milliseconds stallTime{5000};
// After a refusal: what the client still sends is read and dropped for a
// moment, so that the close does not reset the connection before the
// client has read the answer.
inline constexpr std::chrono::milliseconds lingerTime{500};

// The threads that serve every connection; the bench's own work runs on
// one more, the one that runs the server.
inline constexpr int networkThreads = 2;

}  // namespace gaugeview
