// MarkTimes: the text with every time of day (h:mm:ss, hh:mm:ss) and every run of
// exactly 14 digits (a time stamp) replaced by a mark, so that the files of two
// runs of one input compare equal whatever their clocks said.
#pragma once

#include <string>

inline std::string MarkTimes(const std::string& text)
{
    const auto digit = [&](size_t at) { return at < text.size() && text[at] >= '0' && text[at] <= '9'; };
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        if ((i == 0 || !digit(i - 1)) && digit(i)) {
            size_t run = i;
            while (digit(run))
                ++run;
            if (run - i == 14) {
                out += "<stamp>";
                i = run;
                continue;
            }
            if ((run - i == 1 || run - i == 2) && run + 5 < text.size() && text[run] == ':' && digit(run + 1) &&
                digit(run + 2) && text[run + 3] == ':' && digit(run + 4) && digit(run + 5) && !digit(run + 6)) {
                out += "<time>";
                i = run + 6;
                continue;
            }
            out.append(text, i, run - i);
            i = run;
            continue;
        }
        out += text[i++];
    }
    return out;
}
