701	P2	Dentist	Smile Dental		Smile Dental	5 Tooth Ln		Springfield	IL	62703	555-2000	S	Health	Yes
