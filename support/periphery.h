// Console text and bone-name translation, paths and file search, argument tables
// and the file-open dialog. Included by support.h.
#pragma once
