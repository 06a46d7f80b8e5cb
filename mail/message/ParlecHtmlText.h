// The readable text of an HTML page, for a message whose only text is HTML:
// what a browser would show as plain text, without its markup.
#ifndef PARLEC_HTML_TEXT_H
#define PARLEC_HTML_TEXT_H

#include <string>

// The text of `html` (UTF-8): tags, comments, the head, scripts and styles
// left out; blocks, line breaks and list items on lines of their own;
// blanks folded outside <pre>; character references decoded; a link's
// address in angle brackets after its text when the text does not show it.
std::string parlec_html_text(const std::string& html);

#endif
