// Text input: the text scanner for setup and script files, the UTF-8 and
// code-page-932 converters, and the file-encoding tests. Included by support.h.
#pragma once
