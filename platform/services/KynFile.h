// File services the program calls by their own names.
#pragma once

// 1 when a file (or folder) exists at the path, 0 otherwise (also for a null or empty path).
int kfFileExistsW(const wchar_t* path);
