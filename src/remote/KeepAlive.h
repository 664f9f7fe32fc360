// A connection whose network goes silent (a cable pulled, a workstation
// switched off) is noticed by both ends within half a minute, not after the
// system's TCP timeouts: each end pings the other every 20 s, also without a
// call in progress, and gives up 10 s after an unanswered ping. The server
// then ends the session and rolls back its transaction, and the workstation
// hears that the connection was lost. The server accepts the workstations'
// pings at that pace (by default it would refuse them as too many).
#pragma once

#include <grpcpp/grpcpp.h>

namespace remote {

constexpr int kKeepAlivePingMs = 20000;
constexpr int kKeepAliveAnswerMs = 10000;

inline void KeepAlive(grpc::ChannelArguments& workstation) {
  workstation.SetInt(GRPC_ARG_KEEPALIVE_TIME_MS, kKeepAlivePingMs);
  workstation.SetInt(GRPC_ARG_KEEPALIVE_TIMEOUT_MS, kKeepAliveAnswerMs);
  workstation.SetInt(GRPC_ARG_KEEPALIVE_PERMIT_WITHOUT_CALLS, 1);
  workstation.SetInt(GRPC_ARG_HTTP2_MAX_PINGS_WITHOUT_DATA, 0);
}

inline void KeepAlive(grpc::ServerBuilder& server) {
  server.AddChannelArgument(GRPC_ARG_KEEPALIVE_TIME_MS, kKeepAlivePingMs);
  server.AddChannelArgument(GRPC_ARG_KEEPALIVE_TIMEOUT_MS, kKeepAliveAnswerMs);
  server.AddChannelArgument(GRPC_ARG_KEEPALIVE_PERMIT_WITHOUT_CALLS, 1);
  server.AddChannelArgument(GRPC_ARG_HTTP2_MAX_PINGS_WITHOUT_DATA, 0);
  server.AddChannelArgument(GRPC_ARG_HTTP2_MIN_RECV_PING_INTERVAL_WITHOUT_DATA_MS,
                            kKeepAlivePingMs / 2);
}

}  // namespace remote
