#include "platform/argparse.hpp"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "text/utf8.hpp"

namespace morvel::argparse {

namespace {

// Exit status of every error request; help and version exit with 0.
constexpr int error_status = 2;

struct Flag {
    char short_form;
    std::string_view long_form;
    std::string_view help;
};
constexpr Flag help_flag{'h', "help", "Print help"};
constexpr Flag version_flag{'V', "version", "Print version"};

// For example, "count" gives "<count>".
std::string value_name(std::string_view id) { return "<" + std::string(id) + ">"; }

// "--video <video>", as messages name an option.
std::string option_with_value(std::string_view id) {
    return "--" + std::string(id) + " " + value_name(id);
}

// An argument that is read as an option even where a value is expected.
bool looks_like_option(std::string_view arg) {
    // A bare "--" is not an option here, because read() treats it as the end of options. A bare
    // "-" is not one either, so it can be taken as a value.
    if (arg.starts_with("--")) return arg.size() > 2;
    return arg.size() > 1 && arg[0] == '-';
}

// The last path component, if there is one and it is valid UTF-8.
std::optional<std::string> program_name(const std::vector<std::string>& args) {
    if (args.empty()) return std::nullopt;
    std::string_view path = args.front();
    std::optional<std::string_view> last;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view component = path.substr(0, slash);
        // Empty components from doubled or trailing slashes are skipped, and so is ".". So
        // "/usr/bin/morvel/" gives "morvel", while "./" gives nothing and the command's own name
        // is used.
        if (!component.empty() && component != ".") last = component;
        path.remove_prefix(slash == std::string_view::npos ? path.size() : slash + 1);
    }
    if (!last || *last == ".." || !utf8::is_valid(*last)) return std::nullopt;
    return std::string(*last);
}

// Steps through the text with utf8::decode_one, so Jaro compares characters rather than bytes.
std::u32string code_points(std::string_view text) {
    std::u32string result;
    while (!text.empty()) {
        const utf8::Decoded step = utf8::decode_one(text);
        result.push_back(step.code_point);
        text.remove_prefix(step.length);
    }
    return result;
}

// Jaro similarity of two texts, counted in code points.
double jaro(std::u32string_view a, std::u32string_view b) {
    if (a.empty() && b.empty()) return 1.0;
    if (a.empty() || b.empty()) return 0.0;
    // Example: for lengths 4 and 5, reach is 2 and window is 1, so a[i] may match only b[i-1] to
    // b[i+1].
    const std::size_t reach = std::max(a.size(), b.size()) / 2;
    const std::size_t window = reach == 0 ? 0 : reach - 1;
    std::vector<bool> a_matched(a.size());
    std::vector<bool> b_matched(b.size());
    std::size_t matches = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const std::size_t first = i > window ? i - window : 0;
        const std::size_t last = std::min(b.size(), i + window + 1);
        for (std::size_t j = first; j < last; ++j) {
            // Each position of b matches at most once. The first free equal character inside the
            // window is taken.
            if (b_matched[j] || a[i] != b[j]) continue;
            a_matched[i] = b_matched[j] = true;
            ++matches;
            break;
        }
    }
    if (matches == 0) return 0.0;
    std::size_t half_transpositions = 0;
    std::size_t j = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!a_matched[i]) continue;
        while (!b_matched[j]) ++j;
        if (a[i] != b[j]) ++half_transpositions;
        ++j;
    }
    const double m = static_cast<double>(matches);
    // Integer halving: 3 half transpositions count as 1.
    const double t = static_cast<double>(half_transpositions / 2);
    // Example: "vidoe" against "video" has 5 matches and 2 half transpositions, so t is 1. The
    // score is (5/5 + 5/5 + 4/5) / 3, about 0.933.
    return (m / static_cast<double>(a.size()) + m / static_cast<double>(b.size()) + (m - t) / m) /
           3.0;
}

// The most similar long option name, if any is similar enough; on a tie
// the later candidate wins.
std::optional<std::string> similar_option(std::string_view typed,
                                          const std::vector<std::string>& candidates) {
    const std::u32string typed_points = code_points(typed);
    std::optional<std::string> best;
    // A score must exceed 0.7 to count. Starting at 0.7 and comparing with >= lets a later equal
    // score replace an earlier one.
    double best_score = 0.7;
    for (const std::string& candidate : candidates) {
        const double score = jaro(typed_points, code_points(candidate));
        if (score > 0.7 && score >= best_score) {
            best = candidate;
            best_score = score;
        }
    }
    return best;
}

void append_usage(StyledText& text, std::string_view program,
                  const std::vector<std::string>& options) {
    text.styled(Style::literal, program);
    for (const std::string& id : options) {
        // Gives, for example, "morvel --video <video> --output <output> --count <count>", with
        // options in declaration order.
        text.plain(" ").styled(Style::literal, "--" + id).plain(" " + value_name(id));
    }
}

// One line of the help's option list.
struct HelpRow {
    std::optional<char> short_form;
    std::string long_form;
    std::string value;  // empty for flags
    std::string_view help;

    // Example: the row "--output <output>" is 2 + 4 + 2 + 6 + 1 + 8 = 23 wide.
    std::size_t width() const {
        // "  ", "-h, " or four blanks, "--", the name, then " <value>".
        return 2 + 4 + 2 + long_form.size() + (value.empty() ? 0 : 1 + value.size());
    }
};

std::vector<HelpRow> help_rows(const std::vector<std::string>& options) {
    std::vector<HelpRow> rows;
    // Value options come first, in declaration order and with no help text. Help and version
    // follow with their short forms.
    for (const std::string& id : options) rows.push_back({std::nullopt, id, value_name(id), ""});
    for (const Flag& flag : {help_flag, version_flag}) {
        rows.push_back({flag.short_form, std::string(flag.long_form), "", flag.help});
    }
    return rows;
}

void append_help_row(StyledText& text, const HelpRow& row, std::size_t column) {
    text.plain("  ");
    if (row.short_form) {
        // {'-', 'h'} gives "-h".
        text.styled(Style::literal, std::string{'-', *row.short_form}).plain(", ");
    } else {
        text.plain("    ");
    }
    text.styled(Style::literal, "--" + row.long_form);
    if (!row.value.empty()) text.plain(" " + row.value);
    // help() makes column at least each row's width plus 2, so this never underflows. For the
    // three morvel options column is 25, and "--help" (width 12) is padded with 13 blanks.
    text.plain(std::string(column - row.width(), ' ')).plain(row.help).plain("\n");
}

// An error text under construction: "error:" first, the closing hint last.
class ErrorText {
public:
    explicit ErrorText(bool colour) : text_(colour) {
        text_.styled(Style::error, "error:").plain(" ");
    }

    StyledText& body() { return text_; }

    ExitRequest finish() {
        text_.plain("\n\nFor more information, try '")
            .styled(Style::literal, "--help")
            .plain("'.\n");
        return {error_status, Stream::err, text_.take()};
    }

private:
    StyledText text_;
};

}  // namespace

// Linear search in declaration order. An id that was never declared gives nullopt.
std::optional<std::string_view> Matches::value(std::string_view id) const {
    for (const auto& [option, value] : values_) {
        if (option == id) return value;
    }
    return std::nullopt;
}

Command::Command(std::string name, std::string version, std::string about)
    : name_(std::move(name)), version_(std::move(version)), about_(std::move(about)) {}

// Append order fixes the order of the usage, the help and the missing list. Returning *this allows
// chained calls.
Command& Command::option(std::string id) {
    options_.push_back(std::move(id));
    return *this;
}

ExitRequest Command::invalid_value(std::string_view id, std::string_view value,
                                   std::string_view reason,
                                   const ColourEnvironment& environment) const {
    // For values refused after parsing, as cli does with count. Unlike parse errors, this text has
    // no usage block.
    ErrorText error(colour_on(environment, Stream::err));
    error.body()
        .plain("invalid value '")
        .styled(Style::invalid, value)
        .plain("' for '" + option_with_value(id) + "': ")
        .plain(reason);
    return error.finish();
}

// One pass over an argument list, left to right; the first error ends it.
class Command::Parse {
public:
    // Only references are kept, so the command, args and environment must outlive the Parse.
    // Command::parse uses it as a temporary within one call.
    Parse(const Command& command, const std::vector<std::string>& args,
          const ColourEnvironment& environment)
        : command_(command),
          args_(args),
          environment_(environment),
          program_(program_name(args).value_or(command.name_)),
          values_(command.options_.size()) {}

    std::expected<Matches, ExitRequest> run() {
        // Index 0 is the program path and is never parsed.
        for (std::size_t i = 1; i < args_.size(); ++i) {
            if (auto request = read(args_[i])) return std::unexpected(std::move(*request));
        }
        if (auto request = finish()) return std::unexpected(std::move(*request));
        Matches matches;
        for (std::size_t i = 0; i < values_.size(); ++i) {
            // finish() has already shown that every slot is filled, so this dereference holds.
            // Matches keep declaration order.
            matches.values_.emplace_back(command_.options_[i], std::move(*values_[i]));
        }
        return matches;
    }

private:
    std::optional<ExitRequest> read(std::string_view arg) {
        // After "--" every argument is refused, since the command takes no positional arguments.
        if (options_ended_) return unexpected(arg);
        // A pending option takes the next argument as its value, so "-" is accepted as a value.
        // "-5" looks like an option, so "--count -5" goes on to read_short and is refused as
        // unexpected '-5'.
        if (pending_ && !looks_like_option(arg) && arg != "--") {
            return take_value(*std::exchange(pending_, std::nullopt), arg);
        }
        // A "--" read while an option is pending ends the options, and finish() then reports the
        // missing value.
        if (arg == "--") {
            options_ended_ = true;
            return std::nullopt;
        }
        if (arg.starts_with("--")) return read_long(arg.substr(2));
        if (arg.size() > 1 && arg[0] == '-') return read_short(arg.substr(1));
        return unexpected(arg);
    }

    std::optional<ExitRequest> read_long(std::string_view body) {
        const std::size_t equals = body.find('=');
        const std::string_view name = body.substr(0, equals);
        // Help and version win over duplicates and unknown text, but a pending option still
        // reports its missing value first. Any text after '=' is not looked at for these two.
        if (name == help_flag.long_form) return flag_read(help());
        if (name == version_flag.long_form) return flag_read(version());
        const auto found = std::ranges::find(command_.options_, name);
        if (found == command_.options_.end()) {
            // Only the part before '=' is shown, so "--vidoe=x" is reported as '--vidoe' with the
            // tip '--video'.
            return unexpected_long("--" + std::string(name), name);
        }
        // A new option arrived while another still waits for its value; the error names the
        // waiting one.
        if (pending_) return missing_value(*pending_);
        const auto option = static_cast<std::size_t>(found - command_.options_.begin());
        // Applies whether the first use was "--opt value" or "--opt=value".
        if (values_[option]) return used_twice(option);
        if (equals == std::string_view::npos) {
            // The value is expected in the next argument.
            pending_ = option;
            return std::nullopt;
        }
        return take_value(option, body.substr(equals + 1));
    }

    // Only the first letter counts: a known flag acts at once.
    std::optional<ExitRequest> read_short(std::string_view letters) {
        // letters is never empty, because read() needs at least two bytes. "-hx" means help; "-x"
        // is refused, showing only its first character.
        const utf8::Decoded first = utf8::decode_one(letters);
        if (first.code_point == static_cast<char32_t>(help_flag.short_form)) {
            return flag_read(help());
        }
        if (first.code_point == static_cast<char32_t>(version_flag.short_form)) {
            return flag_read(version());
        }
        std::string shown = "-";
        utf8::append(shown, first.code_point);
        return unexpected(shown);
    }

    std::optional<ExitRequest> flag_read(ExitRequest request) const {
        if (pending_) return missing_value(*pending_);
        return request;
    }

    std::optional<ExitRequest> take_value(std::size_t option, std::string_view value) {
        // Invalid UTF-8 refuses the whole parse, and the message does not name the option.
        if (!utf8::is_valid(value)) return invalid_utf8();
        values_[option] = std::string(value);
        return std::nullopt;
    }

    std::optional<ExitRequest> finish() const {
        if (pending_) return missing_value(*pending_);
        // Every declared option is required.
        if (std::ranges::all_of(values_, [](const auto& value) { return value.has_value(); })) {
            return std::nullopt;
        }
        return missing_options();
    }

    bool colour(Stream stream) const { return colour_on(environment_, stream); }

    ExitRequest help() const {
        StyledText text(colour(Stream::out));
        if (!command_.about_.empty()) text.plain(command_.about_).plain("\n\n");
        text.styled(Style::heading, "Usage:").plain(" ");
        append_usage(text, program_, command_.options_);
        text.plain("\n\n").styled(Style::heading, "Options:").plain("\n");
        const std::vector<HelpRow> rows = help_rows(command_.options_);
        std::size_t column = 0;
        // The help column sits 2 blanks past the widest row.
        for (const HelpRow& row : rows) column = std::max(column, row.width() + 2);
        for (const HelpRow& row : rows) append_help_row(text, row, column);
        text.trim_end();
        text.plain("\n");
        // Status 0 on stdout, coloured as chosen for stdout.
        return {0, Stream::out, text.take()};
    }

    ExitRequest version() const {
        // The command name, a blank and the version string.
        return {0, Stream::out, command_.name_ + " " + command_.version_ + "\n"};
    }

    // Puts the usage line between the message and the closing hint.
    ExitRequest with_usage(ErrorText& error) const {
        error.body().plain("\n\n").styled(Style::heading, "Usage:").plain(" ");
        append_usage(error.body(), program_, command_.options_);
        return error.finish();
    }

    // An error whose message quotes one piece in the offending style.
    ErrorText error_quoting(std::string_view before, std::string_view quoted,
                            std::string_view after) const {
        ErrorText error(colour(Stream::err));
        error.body().plain(before).styled(Style::invalid, quoted).plain(after);
        return error;
    }

    ErrorText unexpected_text(std::string_view arg) const {
        // The argument may not be valid UTF-8, so it is passed through utf8::lossy before it is
        // quoted.
        return error_quoting("unexpected argument '", utf8::lossy(arg), "' found");
    }

    ExitRequest unexpected(std::string_view arg) const {
        ErrorText error = unexpected_text(arg);
        return with_usage(error);
    }

    ExitRequest unexpected_long(std::string_view shown, std::string_view name) const {
        ErrorText error = unexpected_text(shown);
        // help and version are candidates too, so "--hlep" can suggest "--help".
        std::vector<std::string> candidates = command_.options_;
        candidates.emplace_back(help_flag.long_form);
        candidates.emplace_back(version_flag.long_form);
        if (const auto similar = similar_option(name, candidates)) {
            error.body()
                .plain("\n\n  ")
                .styled(Style::valid, "tip:")
                .plain(" a similar argument exists: '")
                .styled(Style::valid, "--" + *similar)
                .plain("'");
        }
        return with_usage(error);
    }

    ExitRequest used_twice(std::size_t option) const {
        ErrorText error =
            error_quoting("the argument '", option_with_value(command_.options_[option]),
                          "' cannot be used multiple times");
        return with_usage(error);
    }

    ExitRequest missing_value(std::size_t option) const {
        // Unlike the other parse errors, this one has no usage block.
        return error_quoting("a value is required for '",
                             option_with_value(command_.options_[option]),
                             "' but none was supplied")
            .finish();
    }

    ExitRequest invalid_utf8() const {
        ErrorText error(colour(Stream::err));
        error.body().plain("invalid UTF-8 was detected in one or more arguments");
        return with_usage(error);
    }

    ExitRequest missing_options() const {
        ErrorText error(colour(Stream::err));
        error.body().plain("the following required arguments were not provided:");
        // Lists every unfilled option, in declaration order.
        for (std::size_t i = 0; i < values_.size(); ++i) {
            if (values_[i]) continue;
            error.body().plain("\n  ").styled(Style::valid,
                                              option_with_value(command_.options_[i]));
        }
        return with_usage(error);
    }

    const Command& command_;
    const std::vector<std::string>& args_;
    const ColourEnvironment& environment_;
    std::string program_;
    std::vector<std::optional<std::string>> values_;
    std::optional<std::size_t> pending_;  // an option still waiting for its value
    bool options_ended_ = false;          // "--" was read
};

std::expected<Matches, ExitRequest> Command::parse(const std::vector<std::string>& args,
                                                   const ColourEnvironment& environment) const {
    return Parse(*this, args, environment).run();
}

}  // namespace morvel::argparse
