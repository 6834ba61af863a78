// vfs/FtpClient.h - the FTP client a Coi takes from the connection cache for an ftp name.
#pragma once

// Least form until the FTP client and the connection cache are built: nothing hands one out,
// so no ftp name is ever reachable.
class FtpClient {
public:
  int unlock() { return 0; }  // gives one user back to the connection cache
};
