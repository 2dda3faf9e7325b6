// The operating-system layer: everything the programs ask of the system goes
// through here. Language and code pages come from the locale variables, paths
// are UTF-8 bytes with a UTF-16 twin, files are POSIX descriptors or stdio streams.
#pragma once

#include <cstddef>
#include <cstdio>

// Language identifiers and code pages, as the console-language flags expect them.
constexpr int plat_langjapanese = 0x411;
constexpr int plat_langenglish = 0x409;
constexpr int plat_cpsjis = 932;
constexpr int plat_cputf8 = 65001;
constexpr int plat_cpoem = 437;

// System error codes used in the open messages.
constexpr int plat_errfilenotfound = 2;
constexpr int plat_errpathnotfound = 3;
constexpr int plat_errtoomanyopen = 4;
constexpr int plat_erraccessdenied = 5;
constexpr int plat_errgeneral = 31;
constexpr int plat_errdiskfull = 112;
constexpr int plat_errinvalidname = 123;
constexpr int plat_errpathtoolong = 206;

// The first non-empty of LC_ALL, LC_MESSAGES, LANG decides all of these; they are
// read anew on every call, and setlocale is never called.
int plat_userlang();       // 0x411 when the locale begins with "ja", else 0x409
int plat_ansicp();         // 932 for a Shift-JIS codeset, else 65001
int plat_consoleoutcp();   // 932 for Shift-JIS, 65001 for UTF-8, else 437
bool plat_isdbcslead(int c);  // lead byte of the ANSI code page (only under 932)

// UTF-8 <-> UTF-16 for paths. A byte that is not part of valid UTF-8 becomes the
// unit 0xDC00 + byte and converts back to that byte, so every byte string survives.
// Both write a terminator and return the units/bytes written before it, or -1 when
// the destination (capacity in elements, terminator included) is too small or, for
// plat_utf16toutf8, when the text holds a lone surrogate that stands for no byte.
int plat_utf8toutf16(const char* src, char16_t* dst, std::size_t cap);
int plat_utf16toutf8(const char16_t* src, char* dst, std::size_t cap);

// Reading. plat_fopenread gives a stream in mode "rb" or nullptr (a directory never
// opens). plat_openread16 opens a UTF-16 path; 0 and the descriptor, or a system
// error code (5 for a directory).
std::FILE* plat_fopenread(const char* path);
int plat_openread16(const char16_t* path, int* fd);

// Whether two paths name one existing file: the same device and inode, symbolic
// links followed, so a link or another spelling of the path counts as the same file.
// 1 when they do; 0 when they do not or either cannot be examined (a missing file).
int plat_samefile(const char* a, const char* b);
int plat_samefile16(const char16_t* a, const char16_t* b);
// Whether anything stands at path (a file of any kind, a directory, a link even to
// nothing): 1, else 0. A UTF-16 path that names no narrow path gives 0.
int plat_pathtaken(const char* path);
int plat_pathtaken16(const char16_t* path);

// Removes the file at path (never a directory): 0, or a system error code (5 for a
// directory, 2 or 3 when nothing is there).
int plat_removefile(const char* path);
int plat_removefile16(const char16_t* path);

// Descriptor I/O, retried on EINTR. plat_read returns the count (0 at the end) or -1.
// plat_write writes everything (continuing short writes) and returns n, or -1.
int plat_read(int fd, void* buf, int n);
int plat_write(int fd, const void* buf, int n);
int plat_close(int fd);  // 0 or -1
long plat_writecalls();  // number of write(2) calls made by plat_write so far

// An output file. A regular file (or a path that does not exist yet) is written under
// a unique temporary name in the same folder and renamed over the path only by
// plat_outputcommit; anything else that exists (a device, a FIFO) is written directly.
// A temporary file still registered at program exit is removed, and so is one being
// written when SIGINT, SIGTERM or SIGHUP comes: as a temporary file is made, each of them
// whose action is the default gets a handler that removes the files and then ends the
// process by the signal, as the default action does; an ignored one stays ignored
// (SIGKILL cannot be caught).
struct plat_output {
    int fd;            // descriptor of the file being written, -1 when none
    int registered;    // 1 while the temporary file is in the exit list
    int noreplace;     // 1: the target is a new name, claimed at the commit, never replaced
    char target[4096]; // the file that is finally replaced (symbolic links resolved)
    char temp[4096];   // temporary file, empty when the target is written directly
};
// Opens for writing; 0, or a system error code with nothing created.
int plat_outputopen(const char* path, plat_output* out);
int plat_outputopen16(const char16_t* path, plat_output* out);
// After the descriptor (or the stream on it) was closed without error: moves the
// temporary file over the target. 0, or -1 with the temporary file removed, or:
// - plat_commitinput when the target is (a link to) an input of the run
//   (plat_guardinput): nothing is replaced, the temporary file is removed;
// - with noreplace set, plat_committaken when something appeared at the target since
//   it was chosen: the name is taken atomically or not at all, and the temporary file
//   stays for a commit to another name (plat_outputretarget).
constexpr int plat_commitinput = -2;
constexpr int plat_committaken = -3;
int plat_outputcommit(plat_output* out);
// A new target for an output whose commit found its name taken: path as it is (no link
// resolved), claimed at the next commit when noreplace is 1. 0, or a system error code.
int plat_outputretarget(plat_output* out, const char* path, int noreplace);

// The inputs of the run, which no output may replace: device and inode of the file at
// path (links followed) are recorded, for a regular file. 0, or -1 when nothing can be
// examined there.
int plat_guardinput(const char* path);
// Whether path (links followed) is a recorded input: 1 or 0.
int plat_isinput(const char* path);
int plat_isinput16(const char16_t* path);
void plat_clearinputs();  // forgets every recorded input
// Removes the temporary file after a failure; the target keeps what it held.
void plat_outputabandon(plat_output* out);

// The folder of the executable (/proc/self/exe, else argv0, else the current
// directory), ending in '/', in UTF-8 and UTF-16; both empty when all three fail.
// Returns 0, or -1 when nothing was found.
int plat_programfolder(const char* argv0, char* narrow, std::size_t ncap, char16_t* wide, std::size_t wcap);

// Process start-up shared by the programs: a file-size limit makes a write fail with
// an error (which the writers report) instead of ending the process by SIGXFSZ.
void plat_startprocess();

void plat_sleep(unsigned ms);
int plat_exitstatus(int result);  // the run's result as a process exit status: result & 0xFF

// Closes a stream without writing what is still buffered (after a failed write the
// unwritten bytes are dropped, not tried again). 0 or EOF.
int plat_fclosediscard(std::FILE* fp);

// Keyboard polling for the abort keys. A poll takes at most one key record and
// never waits. Records queued by plat_injectkey come first; otherwise standard
// input is read only when it is a terminal and this process is not a background
// job of it, and then only for the poll: signals that end or stop the process are
// held off, the terminal is switched to non-canonical input without echo (Ctrl-C
// still signals), one byte is read if one is waiting, and the saved settings are
// put back at once. Piped or redirected input is never read.
// Returns 1 when a record was taken, with *ch its byte 0-255 (0: a record without
// a character), or 0 with *ch = 0 when nothing was waiting.
int plat_pollkey(int* ch);
void plat_pumpmessages();     // the poll's window-message pump; there is no message queue here
bool plat_stdinisterminal();  // standard input is a terminal
// Test hook: queues a key record for plat_pollkey (a byte 0-255, 0 for a record
// without a character, as a key release). 0, or -1 when 64 records already wait.
int plat_injectkey(int ch);
void plat_clearinjectedkeys();  // drops the records still queued

// File search: the first entry that matches path, for getfirstfile. A last component
// without '*' or '?' names one entry: 0 and that component when it exists and is not
// a directory, else -1. With '*' or '?' the folder is read and the names matched
// without regard to ASCII case ('*' also matches a leading dot), "." and ".." first,
// then the others sorted without regard to case. When the first match is a directory
// the second is taken: -1 when there is none, -2 when it is a directory too.
// 0 with the name (cut to cap - 1 bytes) in name; -1 or -2 with name empty.
int plat_findfirstfile(const char* path, char* name, std::size_t cap);

// The command line as one UTF-16 text: the arguments joined by single blanks, one
// holding a blank or a tab put in double quotes, empty ones left out (a '"' inside an
// argument stays as it is). The text is cut to cap - 1 units; returns its length.
int plat_joinargs(int argc, const char* const* argv, char16_t* line, std::size_t cap);
// The same for this process's own argument vector; an empty line when it is unknown.
int plat_commandline16(char16_t* line, std::size_t cap);

// The file-open prompt that stands in for the system's file dialog. It runs only when
// standard input is a terminal: on stderr it shows the title, the filters (the selected
// one marked), the folder and the default extension, then reads a line from standard
// input. A name without a folder is taken in the initial folder; a name that is no
// existing regular file and has no extension is tried with the default extension; a
// name still not found is noted and asked again. An empty line or the end of input is
// a cancel.
struct plat_fileprompt {
    const char* title;
    const char* filters;  // description, NUL, pattern, NUL, ...; an empty description ends them
    int filterindex;      // selected filter counted from 1; 0 selects the first
    const char* folder;   // initial folder, UTF-8; empty: the current directory
    const char* defext;   // extension without the dot; empty: none
};
// 0 with the full path (UTF-8) in path; -1 cancelled, also at once when standard input
// is not a terminal; -2 when the full path does not fit cap bytes.
int plat_promptopenfile(const plat_fileprompt* prompt, char* path, std::size_t cap);
// Test hook: with lines given the prompt takes standard input for a terminal and reads
// these lines in turn, a nullptr entry ending the input; nullptr restores standard input.
void plat_setpromptlines(const char* const* lines);

// The running system for the banner: system name, kernel release and machine as
// uname gives them, each cut to its capacity - 1 bytes. 0, or -1 with all three empty.
int plat_sysinfo(char* sysname, std::size_t scap, char* release, std::size_t rcap, char* machine, std::size_t mcap);

// Message boxes. A box is written to stderr (stdout keeps the programs' console
// text): a line with the title and the icon's word, then the text as given (CR LF
// and a lone CR become LF, a final LF is added); a question adds its buttons, the
// answer and where it came from. The text and title are bytes for the console as
// they are; the caller has converted them. OK-only boxes never wait. A question
// takes, in this order:
//   1. the next word of TARNWICK_BOX_ANSWERS (comma-separated ok, cancel, yes, no in
//      any case; one word per question for the whole process); a word the box does
//      not offer gives the default, with a note on stderr;
//   2. when the words are used up or the variable is unset, a line typed on a
//      terminal standard input: an empty line or the end of input gives the
//      default, a word the box does not offer asks again;
//   3. without a terminal, the default at once.
// The default is the first button: OK or Yes.
constexpr int plat_boxinfo = 0;         // OK, information icon
constexpr int plat_boxwarning = 1;      // OK, warning icon
constexpr int plat_boxokcancel = 2;     // OK and Cancel
constexpr int plat_boxyesno = 3;        // Yes and No
constexpr int plat_boxyesnocancel = 4;  // Yes, No and Cancel
constexpr int plat_answerok = 1;
constexpr int plat_answercancel = 2;
constexpr int plat_answeryes = 6;
constexpr int plat_answerno = 7;
// Shows one box of kind (any other kind is plat_boxinfo) and returns the answer.
int plat_messagebox(const char* text, const char* title, int kind);
const char* plat_answername(int answer);  // "OK", "Cancel", "Yes", "No"; "?" for anything else
// Test hooks. plat_setboxinput(1, lines): standard input counts as a terminal whose
// lines are these (a nullptr entry ends the input); (0, nullptr): no terminal;
// (-1, nullptr): the real standard input again. plat_resetboxwords: the next question
// reads TARNWICK_BOX_ANSWERS anew from its first word.
void plat_setboxinput(int terminal, const char* const* lines);
void plat_resetboxwords();

// File positions, sizes and times, and the millisecond tick count.

// Moves a descriptor's position: whence 0 from the start, 1 from the current
// position, 2 from the end. The new position, or -1.
long long plat_seek(int fd, long long offset, int whence);
long long plat_fdsize(int fd);  // the size of the file open on fd, or -1

// The last-write time of a file as the system's file time (100 ns steps since
// 1601-01-01 UTC; negative before then) and its size in bytes. 0, or -1 when the
// path cannot be examined.
struct plat_fileinfo {
    long long filetime;
    long long size;
};
int plat_getfileinfo(const char* path, plat_fileinfo* info);

// A file time broken into calendar parts, in UTC or in local time (the TZ rules).
struct plat_systemtime {
    int year, month, dayofweek, day;  // month 1-12, dayofweek 0 = Sunday to 6
    int hour, minute, second, millisecond;
};
// 0, or -1 when the time cannot be converted (before 1601 or beyond the calendar).
int plat_filetimetoutc(long long filetime, plat_systemtime* st);
int plat_filetimetolocal(long long filetime, plat_systemtime* st);

// Milliseconds of the monotonic clock, low 32 bits: wraps as the system's count does.
unsigned plat_tickcount();
// Test hook: count >= 0 makes plat_tickcount return its low 32 bits from now on; a
// negative count gives the clock back.
void plat_settickcount(long long count);

// The command line of plat_commandline16 in UTF-8 bytes, cut to cap - 1 bytes between
// whole characters; returns its length.
int plat_commandline8(char* line, std::size_t cap);

// The save prompt that stands in for the system's file-save dialog. It runs only when
// standard input is a terminal: on stderr it shows the title, the numbered filters (the
// selected one marked), the folder and the initial name, then reads lines. A line that
// holds only a filter's number selects that filter and asks again; any other non-empty
// line is the name, taken in the folder when it names none. A folder that does not
// exist asks again; an existing file asks "Overwrite? (y/n)", and any answer but y asks
// again. An empty line or the end of input is a cancel. The prompt's defext is not used.
// 0 with the full path (UTF-8) in path and the filter chosen last (from 1) in
// *filterindex; -1 cancelled, also at once when standard input is not a terminal; -2
// when the full path does not fit cap bytes.
int plat_promptsavefile(const plat_fileprompt* prompt, const char* name, char* path, std::size_t cap,
                        int* filterindex);

// Opens a file for writing in place: created when missing, never truncated, the
// position at its start. 0 and the descriptor, or a system error code.
int plat_openkeep(const char* path, int* fd);
int plat_openkeep16(const char16_t* path, int* fd);
