#pragma once
// The application's sandbox: a home folder holding Documents, Library/Caches, Library/Preferences
// and tmp. Main thread only; set up once at start, before other threads run.
#include <string>

// Makes the home folder and its four folders (with parents). An empty home takes the default of
// the application `name`, "<data home>/velto/NAME", where the data home is $XDG_DATA_HOME or
// ~/.local/share. False with the reason in error when a folder cannot be made; the previous
// sandbox then stays in place.
bool SetupSandbox(const std::string& home, std::string* error = nullptr, const std::string& name = "Player");

// Holds the sandbox for the rest of the process's life: an exclusive lock on "<home>/Library", and a
// claim that only one start can make on any mount of any machine, "Library/Player.lock.N" one above
// the highest there, created exclusively. The claim, and "Player.lock" beside it (for older Players),
// hold the holder: the process id on the first line, then its host, boot, process-id namespace, start
// time and a heartbeat a thread raises while the process runs ("ended" in the claim, "Player.lock"
// cleared, at a clean end). False with the reason in error when another process holds the lock ("the
// sandbox HOME is in use by process PID"), when the highest claim or "Player.lock" names a holder that
// still runs though the lock is free here (the folder reached through another mount: a process of this
// machine that runs, or elsewhere a heartbeat that goes up), when another start made the claim first
// (naming it), or when the lock cannot be taken. A sandbox that cannot be written, or whose
// "Player.lock" is not a file, is held all the same, with the reason in warning (a line each). A
// holder taken over by a still heartbeat (it may be stopped where this Player cannot see it) is said
// in warning too. After SetupSandbox.
bool LockSandbox(std::string* error = nullptr, std::string* warning = nullptr);

// A holder whose claim is gone from the folder (a copy or a snapshot of the sandbox put back over it)
// says so and claims the sandbox again above the highest claim there.
// False once another Player has made a claim above this Player's (it took the sandbox from a holder it
// could not see running): said once, and from then on nothing is saved in the sandbox. The files
// written atomically there are refused, and so are the game's own saves: their sync reaches the disk
// through VeltoSandboxFileSync (an fsync that fails with ENOLCK then). Any thread.
bool SandboxSavesAllowed();
extern "C" int VeltoSandboxFileSync(int fd);

// Empty until SetupSandbox succeeded.
const std::string& GetSandboxHome();
std::string GetSandboxDocumentsFolder();
std::string GetSandboxCachesFolder();
std::string GetSandboxPreferencesFolder();
std::string GetSandboxTemporaryFolder();

std::string GetDefaultSandboxHome(const std::string& name = "Player");

// The name of an application's default sandbox: "Player" for the game's bundle identifier (where
// its sandbox has always been), else the identifier itself. False with the reason when the
// identifier is no reverse-DNS name (letters, digits, '-' and '.'), which could name another folder.
bool GetSandboxNameForIdentifier(const std::string& identifier, const std::string& gameIdentifier,
                                 std::string& name, std::string* error = nullptr);
