A	A	Absent	0	0
T	T	Tardy	1	1
_*___	*	Not yet taken	-1	0
X	X	Excused	0	0
X	X	Excused (old)	0	0
