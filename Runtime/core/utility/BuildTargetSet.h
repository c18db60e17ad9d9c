#pragma once
// The set of build targets consulted when data layouts are written: ids 19, 20, 22, 24 and 25.
bool IsBuildTargetInSet(int targetID);
