701	C1	Work	555-0101 x12	phone
701	C1	Cell	555-0102	phone
701	C2	hm	555-0201	phone
702	C1	Work	555-0101 x12	phone
702	C1	Cell	555-0102	phone
702	C1	Work	555-0101 x12	phone
702	C1	Cell	555-0102	phone
