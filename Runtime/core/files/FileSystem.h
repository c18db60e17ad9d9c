#pragma once
// Paths and folders on the host file system. Every function that takes a path resolves it with
// MakeAbsolutePath first, so relative paths are taken from the base folder.
#include <set>

#include "Runtime/core/strings/String.h"

// The player start-up sets the base folder before other threads start and clears it after
// they stop; it is empty until then.
void SetBaseFolder(const core::string& path);
void ClearBaseFolder();
core::string GetBaseFolder();

// Not empty and starting with "/".
bool IsAbsolutePath(const core::string& path);
// The path itself when absolute, else the base folder joined with it.
core::string MakeAbsolutePath(const core::string& path);

// stat succeeds and names a regular file (FileExists) or a folder (DirectoryExists); links are followed.
bool FileExists(const core::string& path);
bool DirectoryExists(const core::string& path);

// Full paths (the folder joined with each name), ordered byte-wise. Leaves out ".", "..",
// hidden names, "cvs" in any case, backups ending in "~" and names ending in ".tmp" in any case.
typedef std::set<core::string> FolderContents;
bool ListFolderContents(const core::string& path, FolderContents& contents);

// False when a regular file has the name; true when the folder already exists.
bool CreateDirectory(const core::string& path);
// Creates the missing parent folders first.
bool CreateDirectoryRecursive(const core::string& path);
// Removes a file, a link (never its target) or a whole folder tree; stops at the first failure.
bool RemovePath(const core::string& path);
bool MoveFileOrDirectory(const core::string& from, const core::string& to);

// True when a file, or any file below a folder, holds an advisory lock or cannot be opened.
bool IsFileOrDirectoryInUse(const core::string& path);

// The device backup skips a file that carries the one-byte attribute "com.apple.MobileBackup" = 1
// (a user extended attribute here). Both return the system call's result (0 on success).
int SetNoBackupAttribute(const core::string& path);
int RemoveNoBackupAttribute(const core::string& path);
