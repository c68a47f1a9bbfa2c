/*
 * Turns a strace text record (made with -f, so each line starts with a thread id, and with -y, so
 * descriptors print as "fd<path>") into a SyscallRecord of TracedCall entries. ReadSyscallRecord
 * walks the lines in order and stitches each thread's "<unfinished ...>" half to its "<...
 * resumed>" half. SplitCall then cuts each line into name, arguments and result. ResolvePaths
 * turns the path arguments into absolute, normalized paths, carrying the working folder from call
 * to call. Lines that cannot be read count as errors only when they mention the watched text.
 */
#include "SyscallRecord.h"

#include <cctype>
#include <cstdlib>
#include <map>
#include <sstream>

namespace powercut {

namespace {

// The descriptor number stored for AT_FDCWD; -100 is the value Linux gives that constant.
const int kAtCwd = -100;

bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

bool EndsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Undoes the escapes strace writes in strings and in -y paths.
std::string Unescape(const std::string& text, size_t from, size_t to) {
    std::string out;
    for (size_t i = from; i < to; ++i) {
        // A backslash that is the last character of the range is kept as it is.
        if (text[i] != '\\' || i + 1 >= to) {
            out += text[i];
            continue;
        }
        const char c = text[++i];
        switch (c) {
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            case 'v':
                out += '\v';
                break;
            case 'f':
                out += '\f';
                break;
            case 'x': {
                // At most two hex digits are read; "\x" with no hex digit after it adds a NUL
                // byte, since value stays 0.
                int value = 0;
                size_t digits = 0;
                while (digits < 2 && i + 1 < to &&
                       std::isxdigit(static_cast<unsigned char>(text[i + 1]))) {
                    value = value * 16 + std::stoi(std::string(1, text[++i]), nullptr, 16);
                    ++digits;
                }
                out += static_cast<char>(value);
                break;
            }
            default:
                // Octal escapes take one to three digits, so "\0" is a NUL byte and "\1010" is 'A'
                // followed by '0'.
                if (c >= '0' && c <= '7') {
                    int value = c - '0';
                    for (int digits = 1;
                         digits < 3 && i + 1 < to && text[i + 1] >= '0' && text[i + 1] <= '7';
                         ++digits)
                        value = value * 8 + (text[++i] - '0');
                    out += static_cast<char>(value);
                } else {
                    out += c;  // \" and \\ and anything else stand for themselves
                }
        }
    }
    return out;
}

// Splits "name(args) = result" into its parts; false when the text is not a call.
bool SplitCall(const std::string& text, TracedCall* call) {
    // A call name is letters, digits and underscores followed directly by '('. A line such as
    // "exit_group(0) = ?" qualifies; signal lines do not.
    size_t at = 0;
    while (at < text.size() &&
           (std::isalnum(static_cast<unsigned char>(text[at])) || text[at] == '_'))
        ++at;
    if (at == 0 || at >= text.size() || text[at] != '(')
        return false;
    call->name = text.substr(0, at);
    ++at;
    // Arguments end at the bracket that closes the call. Quotes hold anything;
    // a -y path ("<...>") holds no unescaped '>'.
    int depth = 0;
    bool quoted = false;
    bool path = false;
    size_t start = at;
    bool closed = false;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (path) {
            if (c == '>')
                path = false;
        } else if (quoted) {
            // Skipping the escaped character keeps an escaped quote from ending the string.
            if (c == '\\')
                ++at;
            else if (c == '"')
                quoted = false;
        } else if (c == '"') {
            quoted = true;
        } else if (c == '<') {
            path = true;
        } else if (c == '(' || c == '[' || c == '{') {
            ++depth;
        } else if (c == ')' && depth == 0) {
            closed = true;
            break;
        } else if (c == ')' || c == ']' || c == '}') {
            --depth;
        } else if (c == ',' && depth == 0) {
            call->args.push_back(text.substr(start, at - start));
            start = at + 1;
            // Spaces after the comma are dropped, so arguments compare without leading blanks.
            while (start < text.size() && text[start] == ' ')
                ++start;
        }
    }
    if (!closed)
        return false;
    const std::string last = text.substr(start, at - start);
    // With no comma and nothing between the brackets, as in "getpid()", args stays empty rather
    // than holding one empty argument.
    if (!last.empty() || !call->args.empty())
        call->args.push_back(last);

    // " = 3</path>", " = -1 ENOENT (...)", " = 0x28800 (flags ...)", " = ?"
    size_t eq = text.find(" = ", at);
    if (eq == std::string::npos)
        return false;
    std::string result = text.substr(eq + 3);
    if (result.empty())
        return false;
    // "?" marks a call that never came back, such as the one a SIGKILL lands on. value is left as
    // it was.
    if (result[0] == '?') {
        call->returned = false;
        return true;
    }
    char* end = nullptr;
    // Base 0 reads both "3" and "0x28800", as well as "-1".
    call->value = std::strtoll(result.c_str(), &end, 0);
    if (end == result.c_str())
        return false;
    call->returned = true;
    size_t rest = static_cast<size_t>(end - result.c_str());
    // With -y a returned descriptor is followed by its path, as in "3</a/b>", which becomes
    // valuePath "/a/b".
    if (rest < result.size() && result[rest] == '<') {
        const size_t close = result.find('>', rest);
        if (close == std::string::npos)
            return false;
        call->valuePath = Unescape(result, rest + 1, close);
        rest = close + 1;
    }
    // For "-1 ENOENT (No such file or directory)" error becomes "ENOENT".
    if (call->value == -1) {
        while (rest < result.size() && result[rest] == ' ')
            ++rest;
        const size_t space = result.find(' ', rest);
        call->error =
            result.substr(rest, space == std::string::npos ? std::string::npos : space - rest);
    }
    return true;
}

// An absolute name ignores base. A relative name with an unknown base (empty) gives an empty
// result, which stands for "not resolved".
std::string Join(const std::string& base, const std::string& name) {
    if (!name.empty() && name[0] == '/')
        return NormalPath(name);
    if (base.empty())
        return std::string();
    return NormalPath(base + "/" + name);
}

// Resolves the path argument of an "at" call against its folder argument.
std::string ResolveAt(const std::string& folder, const std::string& printedPath,
                      const std::string& cwd) {
    std::string name;
    if (!Unquote(printedPath, &name))
        return std::string();
    if (!name.empty() && name[0] == '/')
        return NormalPath(name);
    int fd = 0;
    std::string base;
    if (!ParseDescriptor(folder, &fd, &base)) {
        if (folder != "AT_FDCWD")
            return std::string();
        base = cwd;
    }
    return name.empty() ? base : Join(base, name);
}

std::string ResolvePlain(const std::string& printedPath, const std::string& cwd) {
    std::string name;
    if (!Unquote(printedPath, &name))
        return std::string();
    return Join(cwd, name);
}

// Gives an empty string when the argument is not a "fd<path>" form, for example a plain number or
// a flag.
std::string DescriptorPath(const std::string& printed) {
    int fd = 0;
    std::string path;
    return ParseDescriptor(printed, &fd, &path) ? NormalPath(path) : std::string();
}

// Fills call->paths (see TracedCall) and follows the working folder.
void ResolvePaths(TracedCall* call, std::string* cwd) {
    const std::vector<std::string>& a = call->args;
    for (const std::string& arg : a) {
        if (StartsWith(arg, "AT_FDCWD<")) {
            int fd = 0;
            std::string path;
            if (ParseDescriptor(arg, &fd, &path))
                *cwd = NormalPath(path);
        }
    }
    const std::string& n = call->name;
    auto add = [&](const std::string& path) { call->paths.push_back(path); };
    if ((n == "open" || n == "creat" || n == "unlink" || n == "rmdir" || n == "mkdir" ||
         n == "chdir" || n == "truncate" || n == "mknod") &&
        !a.empty()) {
        add(ResolvePlain(a[0], *cwd));
    } else if ((n == "rename" || n == "link") && a.size() >= 2) {
        add(ResolvePlain(a[0], *cwd));
        add(ResolvePlain(a[1], *cwd));
    } else if (n == "symlink" && a.size() >= 2) {
        add(ResolvePlain(a[1], *cwd));
    } else if ((n == "openat" || n == "openat2" || n == "unlinkat" || n == "mkdirat" ||
                n == "mknodat") &&
               a.size() >= 2) {
        add(ResolveAt(a[0], a[1], *cwd));
    } else if ((n == "renameat" || n == "renameat2" || n == "linkat") && a.size() >= 4) {
        add(ResolveAt(a[0], a[1], *cwd));
        add(ResolveAt(a[2], a[3], *cwd));
    } else if (n == "symlinkat" && a.size() >= 3) {
        add(ResolveAt(a[1], a[2], *cwd));
    } else if (n == "copy_file_range" && a.size() >= 3) {
        add(DescriptorPath(a[2]));
    } else if ((n == "dup2" || n == "dup3") && a.size() >= 2) {
        add(DescriptorPath(a[0]));
        add(DescriptorPath(a[1]));
    } else if (!a.empty()) {
        add(DescriptorPath(a[0]));
    }
    if (n == "chdir" && call->returned && call->value == 0 && !call->paths.empty())
        *cwd = call->paths[0];
    // fchdir's path comes from its descriptor argument, resolved in the fallback branch above.
    if (n == "fchdir" && call->returned && call->value == 0 && !call->paths.empty())
        *cwd = call->paths[0];
}

}  // namespace

// Needs an opening quote and an unescaped closing quote. Anything after the closing quote, such as
// strace's "..." for a cut-off string, is ignored. Example: "a\"b" in quotes gives a"b.
bool Unquote(const std::string& printed, std::string* text) {
    if (printed.size() < 2 || printed[0] != '"')
        return false;
    size_t at = 1;
    for (; at < printed.size(); ++at) {
        if (printed[at] == '\\')
            ++at;
        else if (printed[at] == '"')
            break;
    }
    if (at >= printed.size())
        return false;
    *text = Unescape(printed, 1, at);
    return true;
}

// Accepts "AT_FDCWD<...>" or a whole decimal number before '<'. The path runs to the first '>',
// because -y escapes any '>' inside it.
bool ParseDescriptor(const std::string& printed, int* fd, std::string* path) {
    const size_t open = printed.find('<');
    if (open == std::string::npos || open == 0)
        return false;
    const std::string number = printed.substr(0, open);
    if (number == "AT_FDCWD") {
        *fd = kAtCwd;
    } else {
        char* end = nullptr;
        const long value = std::strtol(number.c_str(), &end, 10);
        if (end == number.c_str() || *end != '\0')
            return false;
        *fd = static_cast<int>(value);
    }
    const size_t close = printed.find('>', open);
    if (close == std::string::npos)
        return false;
    *path = Unescape(printed, open + 1, close);
    return true;
}

// Empty and "." parts are dropped, and ".." drops the previous part but never rises above the
// root. The result always starts with '/': "a/./b/../c" gives "/a/c", and "" gives "/".
std::string NormalPath(const std::string& path) {
    std::vector<std::string> parts;
    std::istringstream in(path);
    for (std::string part; std::getline(in, part, '/');) {
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    std::string out;
    for (const std::string& part : parts)
        out += "/" + part;
    return out.empty() ? "/" : out;
}

// "/x/out" is within "/x/out" and "/x/out/f" but not "/x/outer", because the character after the
// prefix must be '/'.
bool Within(const std::string& path, const std::string& folder) {
    return path == folder ||
           (path.size() > folder.size() && StartsWith(path, folder) && path[folder.size()] == '/');
}

SyscallRecord ReadSyscallRecord(const std::string& text, const std::string& watched) {
    SyscallRecord record;
    // The first thread id on any line becomes mainTid.
    std::map<int, std::string> pending;  // a thread's call begun and not yet returned
    std::string cwd;
    std::istringstream in(text);
    size_t number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        if (line.empty())
            continue;
        // Errors are kept only for lines that mention watched, so unreadable lines about other
        // files do not fail the record.
        const bool concerns = line.find(watched) != std::string::npos;
        auto fail = [&](const std::string& why) {
            if (concerns)
                record.errors.push_back("line " + std::to_string(number) + ": " + why + ": " +
                                        line);
        };
        size_t at = 0;
        while (at < line.size() && std::isdigit(static_cast<unsigned char>(line[at])))
            ++at;
        if (at == 0) {
            fail("no thread id");
            continue;
        }
        const int tid = std::atoi(line.substr(0, at).c_str());
        if (record.mainTid == 0)
            record.mainTid = tid;
        while (at < line.size() && line[at] == ' ')
            ++at;
        std::string rest = line.substr(at);
        // "+++ exited ..." and "--- SIGCHLD ..." lines report events, not calls.
        if (StartsWith(rest, "+++") || StartsWith(rest, "---"))
            continue;
        if (StartsWith(rest, "<... ")) {
            const size_t resumed = rest.find(" resumed>");
            const auto begun = pending.find(tid);
            if (resumed == std::string::npos || begun == pending.end()) {
                fail("a resumed call without its beginning");
                continue;
            }
            // " resumed>" is 9 characters. "<... openat resumed>) = 3</f>" is appended to the
            // stored "openat(AT_FDCWD</d>, \"f\", O_RDONLY" to give one whole call.
            rest = begun->second + rest.substr(resumed + 9);
            pending.erase(begun);
        }
        if (EndsWith(rest, " <unfinished ...>")) {
            // 17 is the length of " <unfinished ...>"; a second unfinished call on the same thread
            // would replace the first.
            pending[tid] = rest.substr(0, rest.size() - 17);
            continue;
        }
        TracedCall call;
        call.line = number;
        call.tid = tid;
        call.text = rest;
        if (!SplitCall(rest, &call)) {
            fail("not a call");
            continue;
        }
        ResolvePaths(&call, &cwd);
        // rawPaths keeps every quoted or "fd<path>" argument as printed, without resolving it. It
        // therefore also holds quoted strings that are not paths, such as write buffers.
        for (const std::string& arg : call.args) {
            std::string raw;
            int fd = 0;
            if (Unquote(arg, &raw) || ParseDescriptor(arg, &fd, &raw))
                call.rawPaths.push_back(raw);
        }
        record.calls.push_back(std::move(call));
    }
    // Calls still waiting for their second half are not added to calls; they are reported only
    // when they mention watched.
    for (const auto& [tid, begun] : pending) {
        if (begun.find(watched) != std::string::npos)
            record.errors.push_back("thread " + std::to_string(tid) +
                                    " never returned from: " + begun);
    }
    return record;
}

}  // namespace powercut
