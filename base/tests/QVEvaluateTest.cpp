// Tests of the expression evaluator: precedence, signs, functions, the
// expressions it must refuse, and input too large for its stacks.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "QVEvaluate.h"

namespace {

struct ValueCase {
	const char* expression;
	double value;
};

TEST(QVEvaluateTest, ValidExpressions)
{
	const ValueCase cases[] = {
		{"2+3*4", 14},
		{"(2+3)*4", 20},
		{"2^3^2", 64},
		{"5-3-2", 0},
		{"2-3+4", 3},
		{"2+3-4+5", 6},
		{"2*3%4", 6},
		{"7%4", 3},
		{"-2^2", 4},
		{"-(2)^2", -4},
		{"--2", 2},
		{"2*-3", -6},
		{"2*-(3)", -6},
		{"1E-3", 0.001},
		{"1.5E2", 150},
		{"-.5", -0.5},
		{"1/1E400", 0},
		{"1E+3", 4},	// '+' ends the number: 1E is 1, then + 3
		{"sin(0) + cos(0)", 1},
		{"  Sin ( 0 )+COS(0)", 1},
		{"PI/2", 3.141592653589793 / 2},
		{"ABS(-2.7)", 2},
		{"abs(2.7)", 2},
		{"LN(EXP(2))", 2},
		{"SQRT(16)", 4},
		{"ATAN(0)", 0},
		{"2*SQRT(9)+1", 7},
		{"((1+2)*(3+4))", 21},
		{"2 3", 23},
		{"0", 0},
		{"0X", 0},
		{"0X1F", 0},	// numbers are decimal; the rest of a token is ignored
		{".5", 0.5},
		{"(2, 2)", 2},	// the text after a number is ignored, as in 0X
		{"", 0},
	};
	for (const ValueCase& t : cases) {
		SCOPED_TRACE(t.expression);
		double result = -12345;
		ASSERT_EQ(0, QV_Evaluate(t.expression, &result));
		EXPECT_NEAR(t.value, result, 1e-12);
	}
}

TEST(QVEvaluateTest, InvalidExpressionsLeaveResultAlone)
{
	const char* cases[] = {
		"1/0", "5%0", "LN(0)", "LN(-1)", "SQRT(-4)", "2+X", "X", "X0",
		"+5", "(2", "2*(3", "1+SIN(0", "2)", "()", "SIN(0", "2(3)", "2*", "5-", "*5", "2+)",
		".", "-.", "PIX", "INF", "NAN", "ABS(1E12)", " ", "1E400", "(-8)^(1/3)",
	};
	for (const char* expression : cases) {
		SCOPED_TRACE(expression);
		double result = 42;
		EXPECT_EQ(-1, QV_Evaluate(expression, &result));
		EXPECT_EQ(42, result);
	}
	EXPECT_EQ(-1, QV_Evaluate(nullptr, nullptr));
}

TEST(QVEvaluateTest, OverlongInputIsRefused)
{
	double result = 0;

	// A token longer than the token buffer.
	std::string digits(40000, '1');
	EXPECT_EQ(-1, QV_Evaluate(digits.c_str(), &result));

	// More than 256 values waiting at once.
	std::string nested;
	for (int i = 0; i < 300; i++)
		nested += "1+(";
	nested += "1";
	nested += std::string(300, ')');
	EXPECT_EQ(-1, QV_Evaluate(nested.c_str(), &result));

	// More than 32768 operators waiting at once.
	std::string brackets(40000, '(');
	brackets += "1";
	brackets += std::string(40000, ')');
	EXPECT_EQ(-1, QV_Evaluate(brackets.c_str(), &result));

	// Deep but within the limits.
	std::string deep(1000, '(');
	deep += "2";
	deep += std::string(1000, ')');
	ASSERT_EQ(0, QV_Evaluate(deep.c_str(), &result));
	EXPECT_EQ(2, result);
}

TEST(QVEvaluateTest, ConcurrentCallersGetTheirOwnResults)
{
	std::vector<std::thread> threads;
	std::vector<int> failures(4, 0);
	for (int t = 0; t < 4; t++) {
		threads.emplace_back([t, &failures] {
			for (int i = 0; i < 500; i++) {
				const std::string expression = std::to_string(t) + "*100+"
					+ std::to_string(i);
				double result = 0;
				if (QV_Evaluate(expression.c_str(), &result) != 0
					|| result != t * 100 + i) {
					failures[t]++;
				}
			}
		});
	}
	for (std::thread& thread : threads)
		thread.join();
	for (int f : failures)
		EXPECT_EQ(0, f);
}

}  // namespace
