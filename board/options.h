// tessarun-board's command line: where it listens, where it keeps its runs, what it serves, the
// levels it holds and its limits. --help, --version and a wrong option are answered as the
// other tools answer them (tools/command_line.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct BoardOptions {
  std::string host = "127.0.0.1";   // an IPv4 or IPv6 address
  uint16_t port = 8080;             // 0: any free port, said in the line printed when ready
  std::string db = "board.sqlite";  // a SQLite file, or a PostgreSQL URI
  std::string site;                 // the web build's site to serve too ("" for none)
  std::vector<std::string> levels;  // level makers' folders, beside the game's own level
  std::string adminKeyFile;         // a file holding the key that may remove any run
  bool reverify = false;            // play every stored run again instead of serving

  // Limits: requests to send runs a minute from one address, and under one name.
  int addressRunsPerMinute = 30;
  int nameRunsPerMinute = 30;
  // Behind a balancer: the client's address is the last one of X-Forwarded-For.
  bool forwardedFor = false;
  int requestSeconds = 30;     // the time a client has to send a request, or take its answer
  int maxConnections = 10000;  // connections held at once; more are closed at once
  int threads = 0;             // connection threads and verifying threads; 0: one per core
};

// The whole of --help, also the manual page tessarun-board(1).
extern const char* const BoardHelp;

// Reads the arguments after the program's name. Gives the options, or nothing and in `status`
// the exit status once --help or --version has been answered (0) or the command line refused
// (2, with one line on stderr).
std::optional<BoardOptions> ParseBoardOptions(int argc, char** argv, int& status);
