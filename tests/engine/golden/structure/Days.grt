	X	No classes
11-1	A	Day A
11-2	B	Day B
12-1	A	Day A
