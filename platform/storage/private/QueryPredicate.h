// Query predicates: the text form BQuery takes, parsed into a tree and turned
// into one SQL statement over the attribute store with every value bound.
//
// The language: terms `attribute op value` with op one of == != < > <= >=,
// joined by && and ||, negated by !, grouped by parentheses. A value is a
// number, or a text between double or single quotes in which a backslash
// makes the next character plain. In == and != a text is a pattern: `*` any
// run, `?` any one character, `[...]` one of a set (`[^...]` none of it). A
// value that reads as a number compares numerically with numeric attributes
// and as text with text ones.
#ifndef PLATFORM_STORAGE_QUERY_PREDICATE_H
#define PLATFORM_STORAGE_QUERY_PREDICATE_H

#include <memory>
#include <string>
#include <vector>

#include "SupportDefs.h"
#include "private/AttributeStore.h"

namespace storage_detail {

struct PredicateNode {
  enum class Kind { Term, And, Or, Not };
  enum class Op { Equal, NotEqual, Less, Greater, LessOrEqual, GreaterOrEqual };

  Kind kind = Kind::Term;
  // A term: the attribute, the comparison, and the value's characters with,
  // for each, whether a backslash made it plain.
  std::string attribute;
  Op op = Op::Equal;
  std::string value;
  std::vector<bool> plain;
  // And, Or (both) and Not (left only).
  std::unique_ptr<PredicateNode> left;
  std::unique_ptr<PredicateNode> right;
};

// Parses a predicate; B_BAD_VALUE for anything malformed (unbalanced quotes
// or parentheses, a missing operator or value, trailing text, nesting deeper
// than the parser allows).
status_t ParsePredicate(const std::string& text, std::unique_ptr<PredicateNode>* root);

// The statement tail for attribute_store::Select that finds the nodes the
// predicate accepts, with its parameters in order.
status_t CompilePredicate(const PredicateNode& root, std::string* tail,
                          std::vector<QueryParameter>* parameters);

}  // namespace storage_detail

#endif
