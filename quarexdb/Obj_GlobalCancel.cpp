// The process-wide cancel flag; false until the user asks to cancel.
#include "quarexdb/Obj_GlobalCancel.h"

bool GlobalCancel = false;
