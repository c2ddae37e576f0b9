// The one process-wide cancel flag of the reader. The window's cancel button
// sets it; the readers pass it by reference to every progress handler, and
// only the field value reader stops on it (and clears it again).
// A plain Boolean on the user-interface thread: false at start.
#pragma once

extern bool GlobalCancel;
