// The one road by which the table readers get their file: read whole from the data archive
// through the application's file layer.
#pragma once

#include <vector>

// 1 and the file's bytes; 0 and no bytes when there is no application or the file cannot be
// read (the file layer has logged why).
int ReadDataTable(const char* name, std::vector<char>* bytes);
