// vfs/HttpClient.h - the HTTP client a Coi binds for an http name.
#pragma once

// Least form until the HTTP client is built: nothing creates one, so no http name is ever
// reachable.
class HttpClient {
public:
  void clearChunkBuffer() {}  // empties the de-chunking buffer
};
