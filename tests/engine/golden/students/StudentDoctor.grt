701	P1	Doctor	Dr. Lee Family Practice	VN-1	Dr. Lee Family Practice	10 Main St		Springfield	IL	62701	555-1000 x204	S	Health	Yes
701	P1	Doctor	Dr. Lee Family Practice	VN-1	Dr. Lee Family Practice	22 Side Rd	Floor 2	Capital City	IL	62799	555-1001	S	Health	Yes
702	P1	Doctor	Dr. Lee Family Practice	VN-1	Dr. Lee Family Practice	10 Main St		Springfield	IL	62701	555-1000 x204	S	Health	Yes
702	P1	Doctor	Dr. Lee Family Practice	VN-1	Dr. Lee Family Practice	22 Side Rd	Floor 2	Capital City	IL	62799	555-1001	S	Health	Yes
702	P1	Doctor	Dr. Lee Family Practice	VN-1	Dr. Lee Family Practice	10 Main St		Springfield	IL	62701	555-1000 x204	S	Health	Yes
702	P1	Doctor	Dr. Lee Family Practice	VN-1	Dr. Lee Family Practice	22 Side Rd	Floor 2	Capital City	IL	62799	555-1001	S	Health	Yes
