701	E1	V1		Detention	3	First offence	Perpetrator	Mother	09/10/2013	Phone
704	E1	V2	F2	Suspension	5		Victim			
701	E2	V4		xx			Perpetrator	Father	09/13/2013	Letter
702	E3	V5		Detention	1		Perpetrator			
702	E3	V5		Detention	1		Perpetrator			
