// The one source of every folder's test program of its own: the tests come
// from the folder's object libraries and main from GoogleTest.
