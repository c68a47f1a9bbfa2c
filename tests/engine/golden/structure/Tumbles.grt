11-101	Regular	11-0	0745
11-101	Regular	11-1	0805
11-101	Regular	11-2	0900
11-102	Late Start	11-1	805AM
12-201	Regular B	12-1	0810
	Unnumbered	12-1	0800
