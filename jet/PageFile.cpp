// The page layer's view of an open file.
#include "jet/PageFile.h"

#include "jet/PageChannel.h"

namespace jet {

PageFile::PageFile() = default;

PageFile::~PageFile() = default;

}  // namespace jet
