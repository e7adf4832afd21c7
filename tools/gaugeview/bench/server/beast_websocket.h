// Beast's WebSocket, for the bench and its tests. GCC 12 sees an index out
// of bounds in the inflate tables of its permessage-deflate, which the bench
// never turns on, where none can be.
#pragma once

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
#endif
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/websocket.hpp>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
