// The tools' cursors, drawn as pictures of sixteen rows: '#' black, '.'
// white, a blank transparent; each becomes the platform's cursor block once.
#include "QVToolCursors.h"

#include <array>

namespace {

typedef std::array<uint8, 68> Block;

Block
make_block(int row, int column, const char* const picture[16])
{
	Block block{};
	block[0] = 16;
	block[1] = 1;
	block[2] = uint8(row);
	block[3] = uint8(column);
	for (int y = 0; y < 16; y++) {
		for (int x = 0; x < 16 && picture[y][x] != '\0'; x++) {
			const uint8 bit = uint8(0x80 >> (x & 7));
			const int byte = y * 2 + x / 8;
			if (picture[y][x] == '#')
				block[4 + byte] |= bit;
			if (picture[y][x] != ' ')
				block[36 + byte] |= bit;
		}
	}
	return block;
}

// An arrow pointing to the upper left, its tip at the hot spot.
const char* const kSelection[16] = {
	"#               ", "##              ", "#.#             ",
	"#..#            ", "#...#           ", "#....#          ",
	"#.....#         ", "#......#        ", "#.......#       ",
	"#....#####      ", "#..#..#         ", "#.# #..#        ",
	"##  #..#        ", "#    #..#       ", "     #..#       ",
	"      ##        ",
};

// Four hollow bars around an empty centre at row 7, column 7.
const char* const kCrosshair[16] = {
	"      ###       ", "      #.#       ", "      #.#       ",
	"      #.#       ", "      #.#       ", "      ###       ",
	"######   #######", "#....#   #.....#", "######   #######",
	"      ###       ", "      #.#       ", "      #.#       ",
	"      #.#       ", "      #.#       ", "      #.#       ",
	"      ###       ",
};

// A magnifying glass, its lens at the upper right, the handle to the lower
// left; the lens holds a plus or a minus sign.
const char* const kPlus[16] = {
	"        #####   ", "       #.....#  ", "      #...#...# ",
	"      #...#...# ", "      #.#####.# ", "      #...#...# ",
	"      #...#...# ", "       #.....#  ", "      #######   ",
	"     ###        ", "    ###         ", "   ###          ",
	"  ###           ", " ###            ", "###             ",
	"##              ",
};

const char* const kMinus[16] = {
	"        #####   ", "       #.....#  ", "      #.......# ",
	"      #.......# ", "      #.#####.# ", "      #.......# ",
	"      #.......# ", "       #.....#  ", "      #######   ",
	"     ###        ", "    ###         ", "   ###          ",
	"  ###           ", " ###            ", "###             ",
	"##              ",
};

// An open hand, fingers up.
const char* const kHand[16] = {
	"      ##        ", "   ## #.###     ", "  #..##.#..#    ",
	"  #..##.#..# #  ", "   #..#.#..##.# ", "   #..#.#..#..# ",
	" ## #.......#.# ", "#..##.........# ", "#...#........#  ",
	" #...........#  ", "  #..........#  ", "  #.........#   ",
	"   #........#   ", "    #......#    ", "    #......#    ",
	"    ########    ",
};

}	// namespace


const uint8*
qv_tool_cursor(QVToolCursor cursor)
{
	static const Block kBlocks[5] = {
		make_block(0, 0, kSelection), make_block(7, 7, kCrosshair),
		make_block(7, 8, kPlus), make_block(7, 8, kMinus),
		make_block(0, 0, kHand),
	};
	return kBlocks[int(cursor)].data();
}
