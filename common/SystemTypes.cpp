#include "common/SystemTypes.h"

TObject::~TObject() = default;
